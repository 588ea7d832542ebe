#include "app/Form1.h"

#include "BuildConfig.h"
#include "app/BackgroundRun.h"
#include "app/SampleFiles.h"
#include "app/SqlOutputDialog.h"
#include "app/StoredOptions.h"
#include "handlers/ConversionRun.h"
#include "handlers/ErrorReport.h"
#include "handlers/Preview.h"
#include "inputs/InputList.h"
#include "results/ResultsList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace sw::app {
namespace {

template <class Control> Control* makeControl(const char* name, const QString& caption, QWidget* parent)
{
    auto* control = new Control(caption, parent);
    control->setObjectName(name);
    return control;
}

// A one-column list; its model comes from the input or results list that owns it.
QTreeView* makeList(const char* name, QWidget* parent)
{
    auto* list = new QTreeView(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    return list;
}

// Lays out a frame's controls in one column (QVBoxLayout) or one row (QHBoxLayout).
template <class Layout> void layOut(QWidget* frame, std::initializer_list<QWidget*> controls)
{
    auto* layout = new Layout(frame);
    for (QWidget* control : controls)
        layout->addWidget(control);
}

QHBoxLayout* rowOf(QWidget* a, QWidget* b)
{
    auto* layout = new QHBoxLayout;
    layout->addWidget(a);
    layout->addWidget(b);
    return layout;
}

} // namespace

Form1::Form1(Form1Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services))
{
    setObjectName("Form1");
    buildLayout();
    buildMenus();
    connectHandlers();
    watchMouseMoves();
}

Form1::~Form1() = default;

void Form1::buildLayout()
{
    ListView1 = makeList("ListView1", this);
    m_inputs = new inputs::InputList({m_services.boxes,
                                      m_pointer,
                                      m_settings,
                                      m_services.dialogs,
                                      m_services.folderPicker,
                                      m_services.textPrompt,
                                      m_services.supportEmail,
                                      m_services.programFolder,
                                      nullptr,
                                      {}},
                                     ListView1, this);
    ListView2 = makeList("ListView2", this);
    m_results = new results::ResultsList(
        ListView2,
        {m_services.boxes, m_pointer, m_services.dialogs, m_services.clipboard, m_services.supportEmail},
        this);

    // The ampersands only mark keyboard mnemonics; the captions read as written.
    PushButton1 = makeControl<QPushButton>("PushButton1", "&Add Excel Files", this);
    PushButton5 = makeControl<QPushButton>("PushButton5", "Add All Excel Files In &Folder", this);
    PushButton7 = makeControl<QPushButton>("PushButton7", "Clear &List", this);
    PushButton3 = makeControl<QPushButton>("PushButton3", "Load &Sample/Example Files", this);
    PushButton2 = makeControl<QPushButton>("PushButton2", "Start &Converting", this);
    PushButton8 = makeControl<QPushButton>("PushButton8", "Sa&ve Results As Text File", this);
    PushButton9 = makeControl<QPushButton>("PushButton9", "Clear &Results", this);
    PushButton4 = makeControl<QPushButton>("PushButton4", "Co&py Results To Clipboard", this);

    Frame4 = makeControl<QGroupBox>("Frame4", "Table Name", this);
    Text1 = makeControl<QLineEdit>("Text1", "Text1", Frame4);
    layOut<QVBoxLayout>(Frame4, {Text1});
    Frame5 = makeControl<QGroupBox>("Frame5", "Table and Field Delimiting Character", this);
    Text2 = makeControl<QLineEdit>("Text2", "'", Frame5);
    layOut<QVBoxLayout>(Frame5, {Text2});

    Frame3 = makeControl<QGroupBox>("Frame3", "Options", this);
    Option7 = makeControl<QRadioButton>(
        "Option7", "Use Create Table command with first row followed by Insert command", Frame3);
    Option6 = makeControl<QRadioButton>("Option6", "Use Insert command on all rows", Frame3);
    Check3 = makeControl<QCheckBox>("Check3", "Include ; at the end of each line", Frame3);
    layOut<QVBoxLayout>(Frame3, {Option7, Option6, Check3});
    sqlOutputButton = makeControl<QPushButton>("sqlOutputButton", "SQL &Output and Preview...", this);
    sqlOutputButton->setToolTip(
        "Dialect, statement shape, table names, header row, NULL rules and value modes, "
        "with a preview of the first lines they make.");

    Frame2 = makeControl<QGroupBox>("Frame2", "Apply Changes To", this);
    Option5 = makeControl<QRadioButton>("Option5", "Block of specific cells", Frame2);
    Option4 = makeControl<QRadioButton>("Option4", "Active sheet", Frame2);
    Option3 = makeControl<QRadioButton>("Option3", "Entire workbook", Frame2);
    layOut<QHBoxLayout>(Frame2, {Option5, Option4, Option3});

    Frame1 = makeControl<QGroupBox>("Frame1", "Read Options", this);
    Option1 = makeControl<QRadioButton>("Option1", "Read Excel File Left to Right", Frame1);
    Option2 = makeControl<QRadioButton>("Option2", "Read Excel File Up and Down", Frame1);
    layOut<QHBoxLayout>(Frame1, {Option1, Option2});

    // The design state, which stays where a stored setting matches no choice.
    Option1->setChecked(true);
    Option5->setChecked(true);
    Option7->setChecked(true);
    Check3->setChecked(true);

    auto* left = new QVBoxLayout;
    left->addWidget(ListView1, 1);
    left->addLayout(rowOf(PushButton1, PushButton5));
    left->addLayout(rowOf(PushButton7, PushButton3));
    left->addWidget(Frame4);
    left->addWidget(Frame5);
    left->addWidget(Frame3);
    left->addWidget(sqlOutputButton);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame1);
    right->addWidget(PushButton2);
    right->addWidget(ListView2, 1);
    right->addLayout(rowOf(PushButton8, PushButton9));
    right->addWidget(PushButton4);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // The menu bar above the two columns, the status bar below them.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    statusBar = new QStatusBar(this);
    statusBar->setObjectName("statusBar");
    statusBar->setSizeGripEnabled(false);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menuBar);
    window->addLayout(columns, 1);
    window->addWidget(statusBar);

    // Tab goes down the left column, then down the right one.
    const QList<QWidget*> tabOrder = {
        ListView1, PushButton1, PushButton5, PushButton7,     PushButton3, Text1,       Text2,
        Option7,   Option6,     Check3,      sqlOutputButton, Option5,     Option4,     Option3,
        Option1,   Option2,     PushButton2, ListView2,       PushButton8, PushButton9, PushButton4};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form1::buildMenus()
{
    auto add = [this](QMenu* menu, const QString& caption, void (Form1::*handler)(), QKeySequence keys = {}) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(keys);
        connectHandler(action, &QAction::triggered, handler);
        return action;
    };
    QMenu* file = menuBar->addMenu("&File");
    add(file, "&Add Excel Files...", &Form1::PushButton1_Click, QKeySequence::Open);
    add(file, "Add All Excel Files In &Folder...", &Form1::PushButton5_Click);
    add(file, "&Save Results As Text File...", &Form1::PushButton8_Click, QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit");
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    QMenu* edit = menuBar->addMenu("&Edit");
    add(edit, "&Copy Results To Clipboard", &Form1::PushButton4_Click, QKeySequence("Ctrl+Shift+C"));
    add(edit, "Clear &Results", &Form1::PushButton9_Click);
    add(edit, "Remove &Selected Files", &Form1::removeSelectedInputs);
    QMenu* help = menuBar->addMenu("&Help");
    add(help, "&About Sheetwright", &Form1::showAbout);

    for (QAbstractItemModel* model : {ListView1->model(), ListView2->model()}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &Form1::showCounts);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Form1::showCounts);
        connect(model, &QAbstractItemModel::modelReset, this, &Form1::showCounts);
        connect(model, &QAbstractItemModel::layoutChanged, this, &Form1::showCounts);
    }
    showCounts();
}

QString Form1::statusText() const
{
    const int files = m_inputs->count();
    const int lines = m_results->model().rowCount();
    const QLocale english(QLocale::English);
    return QString("%1 %2, %3 result %4")
        .arg(english.toString(files), files == 1 ? "file" : "files", english.toString(lines),
             lines == 1 ? "line" : "lines");
}

void Form1::showCounts()
{
    statusBar->showMessage(statusText());
}

void Form1::showAbout()
{
    (void)m_services.boxes.show({std::string("Sheetwright ") + build::kVersion +
                                     "\r\n\r\nTurns the cells of spreadsheet workbooks into SQL text: CREATE "
                                     "TABLE and INSERT INTO lines for the database of your choice.",
                                 "About Sheetwright", platform::MessageIcon::Information,
                                 platform::MessageButtons::Ok});
}

void Form1::removeSelectedInputs()
{
    m_inputs->removeSelectedRows();
}

void Form1::rememberGeometry()
{
    m_settings.write(settings::WindowGeometry, saveGeometry().toBase64().toStdString());
}

template <class Sender, class Signal>
void Form1::connectHandler(Sender* sender, Signal signal, void (Form1::*handler)())
{
    connect(sender, signal, this, [this, handler] {
        if (!busy())
            (this->*handler)();
    });
}

void Form1::connectHandlers()
{
    connectHandler(PushButton1, &QPushButton::clicked, &Form1::PushButton1_Click);
    connectHandler(PushButton2, &QPushButton::clicked, &Form1::PushButton2_Click);
    connectHandler(PushButton3, &QPushButton::clicked, &Form1::PushButton3_Click);
    connectHandler(PushButton5, &QPushButton::clicked, &Form1::PushButton5_Click);
    connectHandler(PushButton4, &QPushButton::clicked, &Form1::PushButton4_Click);
    connectHandler(PushButton7, &QPushButton::clicked, &Form1::PushButton7_Click);
    connectHandler(PushButton8, &QPushButton::clicked, &Form1::PushButton8_Click);
    connectHandler(PushButton9, &QPushButton::clicked, &Form1::PushButton9_Click);
    // clicked comes from the user only; start-up calls the handlers itself after restoring.
    connectHandler(Option1, &QRadioButton::clicked, &Form1::Option1_Click);
    connectHandler(Option2, &QRadioButton::clicked, &Form1::Option2_Click);
    connectHandler(Option3, &QRadioButton::clicked, &Form1::Option3_Click);
    connectHandler(Option4, &QRadioButton::clicked, &Form1::Option4_Click);
    connectHandler(Option5, &QRadioButton::clicked, &Form1::Option5_Click);
    connectHandler(Option6, &QRadioButton::clicked, &Form1::Option6_Click);
    connectHandler(Option7, &QRadioButton::clicked, &Form1::Option7_Click);
    connectHandler(Check3, &QCheckBox::clicked, &Form1::Check3_Click);
    connectHandler(sqlOutputButton, &QPushButton::clicked, &Form1::showSqlOutput);
    // A text box reports every change, also those the program makes; each is remembered.
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
}

void Form1::watchMouseMoves()
{
    const QList<QWidget*> buttons = {PushButton1, PushButton2, PushButton3, PushButton4,    PushButton5,
                                     PushButton7, PushButton8, PushButton9, sqlOutputButton};
    // Mouse tracking makes moves arrive without a button held.
    const QList<QWidget*> watched = QList<QWidget*>{this, ListView1->viewport(), ListView2->viewport()} +
                                    buttons +
                                    QList<QWidget*>{Frame1,  Frame2,  Frame3,  Frame4,  Frame5,  Option1,
                                                    Option2, Option3, Option4, Option5, Option6, Option7};
    for (QWidget* widget : watched) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    // A move over a button, which buttons ignore, must not go on to the window and undo the
    // hand; over the text boxes and the check box the pointer stays as it was.
    for (QWidget* stops : buttons + QList<QWidget*>{Text1, Text2, Check3})
        stops->setAttribute(Qt::WA_NoMousePropagation);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && m_pointer.state() != platform::PointerState::Hourglass) {
        const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
        m_pointer.set(overButton ? platform::PointerState::Custom : platform::PointerState::Default);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing during a run stops it first; the window closes once its lines are kept.
    if (m_run != nullptr) {
        m_run->cancel();
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    rememberGeometry();
    QWidget::closeEvent(event);
    QCoreApplication::exit(0);
}

void Form1::addInputFiles(const QStringList& paths)
{
    m_inputs->append(paths);
}

convert::ConversionOptions Form1::options(std::vector<std::string>* settingProblems) const
{
    convert::ConversionOptions o;
    o.scope = Option3->isChecked()   ? convert::Scope::EntireWorkbook
              : Option4->isChecked() ? convert::Scope::ActiveSheet
              : Option5->isChecked() ? convert::Scope::Block
                                     : convert::Scope::None;
    o.statements.mode =
        Option7->isChecked() ? convert::CommandMode::CreateTableThenInsert : convert::CommandMode::InsertOnly;
    o.statements.semicolon = Check3->isChecked();
    o.tableName = Text1->text().toStdString();
    o.statements.delimiter = Text2->text().toStdString();
    o.readOrder = Option2->isChecked() ? convert::ReadOrder::Columns : convert::ReadOrder::Rows;
    std::vector<std::string> problems = readStoredOptions(m_settings, o);
    if (settingProblems)
        *settingProblems = std::move(problems);
    return o;
}

QStringList Form1::inputLines() const
{
    return m_inputs->model().texts();
}
QStringList Form1::resultLines() const
{
    QStringList lines;
    const results::ResultsModel& model = m_results->model();
    for (int row = 0; row < model.rowCount(); ++row)
        lines.append(model.data(model.index(row), Qt::DisplayRole).toString());
    return lines;
}

void Form1::PushButton2_Click()
{
    // A stored option that means nothing would change the SQL unseen: the run waits until it is mended.
    std::vector<std::string> problems;
    const convert::ConversionOptions runOptions = options(&problems);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += problem + "\r\n";
        text += "Change or remove it in the settings file; nothing was converted.";
        (void)m_services.boxes.show(
            {text, "", platform::MessageIcon::Exclamation, platform::MessageButtons::Ok});
        return;
    }
    std::vector<std::string> paths;
    for (const QString& line : inputLines())
        paths.push_back(line.toStdString());
    results::ResultsModel& model = m_results->model();
    BackgroundRun run({m_services.server, m_services.boxes, m_services.supportEmail, m_results->sink(),
                       [&model] { model.publish(); }, this});
    m_pointer.set(platform::PointerState::Hourglass);
    m_run = &run;
    (void)run.start(std::move(paths), runOptions);
    m_run = nullptr;
    m_pointer.set(platform::PointerState::Default);
    if (std::exchange(m_closeAfterRun, false))
        close();
}

void Form1::PushButton3_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton3_Click"},
                             m_services.supportEmail);
    SampleServices samples{m_settings, m_services.boxes, m_services.shell, m_services.programFolder};
    trap.step(100, [&] { LoadSampleFiles(*m_inputs, samples); });
}

void Form1::PushButton4_Click()
{
    m_results->PushButton4_Click();
}
void Form1::PushButton8_Click()
{
    m_results->setLineEnd(options().lineEnd);
    m_results->PushButton8_Click();
}

void Form1::PushButton1_Click()
{
    m_inputs->PushButton1_Click();
}
void Form1::PushButton5_Click()
{
    m_inputs->PushButton5_Click();
}
void Form1::PushButton7_Click()
{
    m_inputs->PushButton7_Click();
}
void Form1::PushButton9_Click()
{
    m_results->PushButton9_Click();
}

void Form1::showSqlOutput()
{
    SqlOutputDialog dialog({m_settings, [this] { return options(); }, [this] { return previewText(); }},
                           this);
    connect(&dialog, &SqlOutputDialog::optionsChanged, this, &Form1::showDialectQuote);
    dialog.exec();
}

QString Form1::previewText() const
{
    std::vector<std::string> problems;
    const convert::ConversionOptions o = options(&problems);
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += problem + "\n";
        return QString::fromStdString(text);
    }
    const QStringList inputs = inputLines();
    if (inputs.isEmpty())
        return "Add a workbook to the list to see the first lines it gives.";
    const QModelIndex current = ListView1->currentIndex();
    const QString path =
        current.isValid() && current.row() < inputs.size() ? inputs[current.row()] : inputs.front();
    const handlers::PreviewResult preview =
        handlers::previewLines(m_services.server, path.toStdString(), o, SqlOutputDialog::kPreviewLines);
    QString text;
    for (const std::string& line : preview.lines)
        text += QString::fromStdString(line) + "\n";
    if (preview.more)
        text += "...\n";
    if (!preview.problem.empty())
        text += QString::fromStdString(preview.problem) + "\n";
    return text;
}

void Form1::showDialectQuote()
{
    const sql::DialectId dialect = options().statements.dialect;
    const QSignalBlocker quiet(Text2); // what the box shows for a dialect is not the stored text
    if (dialect == sql::DialectId::Custom) {
        if (Text2->isReadOnly())
            Text2->setText(QString::fromStdString(m_settings.read(settings::TableDelimited)));
        Text2->setReadOnly(false);
        Text2->setToolTip({});
        return;
    }
    std::string quoted;
    sql::Dialect(dialect).appendName(quoted, "");
    Text2->setText(QString::fromStdString(quoted.substr(0, quoted.size() / 2)));
    Text2->setReadOnly(true);
    Text2->setToolTip(
        QString("The %1 dialect quotes names its own way; choose the custom dialect under \"SQL "
                "Output and Preview...\" to type the delimiting text.")
            .arg(QString::fromUtf8(sql::dialectName(dialect))));
}

void Form1::writeSetting(const Setting& setting, const std::string& value)
{
    m_settings.write(setting, value);
}

void Form1::Option1_Click()
{
    writeSetting(settings::ReadOption, "1");
}
void Form1::Option2_Click()
{
    writeSetting(settings::ReadOption, "2");
}
void Form1::Option3_Click()
{
    writeSetting(settings::Type, "1");
}
void Form1::Option4_Click()
{
    writeSetting(settings::Type, "2");
}
void Form1::Option5_Click()
{
    writeSetting(settings::Type, "3");
}
void Form1::Option6_Click()
{
    writeSetting(settings::Option, "1");
}
void Form1::Option7_Click()
{
    writeSetting(settings::Option, "2");
}
void Form1::Check3_Click()
{
    writeSetting(settings::Include, Check3->isChecked() ? "True" : "False");
}
void Form1::Text1_Change()
{
    writeSetting(settings::TableName, Text1->text().toStdString());
}
void Form1::Text2_Change()
{
    writeSetting(settings::TableDelimited, Text2->text().toStdString());
}

} // namespace sw::app
