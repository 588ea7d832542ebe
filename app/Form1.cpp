#include "app/Form1.h"

#include "BuildConfig.h"
#include "convert/ConversionRun.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace sw::app {
namespace {

// The input list as the conversion run reads it.
class ModelRows final : public convert::InputRows {
public:
    explicit ModelRows(const QStringListModel& model) : m_model(model) {}
    [[nodiscard]] int32_t count() const override { return m_model.rowCount(); }
    [[nodiscard]] std::string text(int32_t index) const override
    {
        return m_model.index(index - 1).data().toString().toStdString();
    }

private:
    const QStringListModel& m_model;
};

// The results list as the walkers fill it.
class ModelResults final : public convert::ResultsSink {
public:
    explicit ModelResults(QStringListModel& model) : m_model(model) {}
    void clear() override { m_model.setStringList({}); }
    void append(std::string line) override
    {
        const int row = m_model.rowCount();
        m_model.insertRows(row, 1);
        m_model.setData(m_model.index(row), QString::fromStdString(line));
    }

private:
    QStringListModel& m_model;
};

// Asks for the block as a typed reference, in the window's place of the spreadsheet's picker.
class DialogBlockPrompt final : public excel::BlockPrompt {
public:
    explicit DialogBlockPrompt(QWidget* parent) : m_parent(parent) {}
    std::optional<std::string> askForBlock(std::string_view prompt, excel::Workbook& workbook) override
    {
        bool ok = false;
        const QString label = QString::fromStdString(std::string(prompt)) +
                              QObject::tr("\n\nWorkbook: %1\nType a block such as B2:D5 or 'Sheet 2'!B2:D5.")
                                  .arg(QString::fromStdString(workbook.name()));
        const QString answer = QInputDialog::getText(m_parent, QString(), label, QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return answer.trimmed().toStdString();
    }

private:
    QWidget* m_parent;
};

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* created = new QPushButton(caption, parent);
    created->setObjectName(name);
    return created;
}

} // namespace

Form1::Form1(excel::WorkbookOpener& opener, const platform::ProcessProbe& probe, platform::MessageBoxes& boxes,
             QWidget* parent)
    : QWidget(parent), m_opener(opener), m_probe(probe), m_boxes(boxes), m_inputs(new QStringListModel(this)),
      m_results(new QStringListModel(this))
{
    setWindowTitle("Sheetwright");
    buildLayout();
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
}

Form1::~Form1() = default;

void Form1::buildLayout()
{
    ListView1 = new QListView(this);
    ListView1->setModel(m_inputs);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setUniformItemSizes(true);
    ListView2 = new QListView(this);
    ListView2->setModel(m_results);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->setUniformItemSizes(true);

    PushButton1 = button("PushButton1", "Add Excel Files", this);
    PushButton5 = button("PushButton5", "Add All Excel Files In Folder", this);
    PushButton7 = button("PushButton7", "Clear List", this);
    PushButton3 = button("PushButton3", "Load Sample/Example Files", this);
    PushButton2 = button("PushButton2", "Start Converting", this);
    PushButton8 = button("PushButton8", "Save Results As Text File", this);
    PushButton9 = button("PushButton9", "Clear Results", this);
    PushButton4 = button("PushButton4", "Copy Results To Clipboard", this);
    // Not built yet: adding files by dialog or folder scan, the samples, saving and copying.
    for (QPushButton* later : {PushButton1, PushButton5, PushButton3, PushButton8, PushButton4})
        later->setEnabled(false);

    Frame4 = new QGroupBox("Table Name", this);
    Text1 = new QLineEdit("Table1", Frame4);
    (new QVBoxLayout(Frame4))->addWidget(Text1);
    Frame5 = new QGroupBox("Table and Field Delimiting Character", this);
    Text2 = new QLineEdit("'", Frame5);
    (new QVBoxLayout(Frame5))->addWidget(Text2);
    Frame3 = new QGroupBox("Options", this);
    Option7 = new QRadioButton("Use Create Table command with first row followed by Insert command", Frame3);
    Option6 = new QRadioButton("Use Insert command on all rows", Frame3);
    Check3 = new QCheckBox("Include ; at the end of each line", Frame3);
    auto* frame3Layout = new QVBoxLayout(Frame3);
    frame3Layout->addWidget(Option7);
    frame3Layout->addWidget(Option6);
    frame3Layout->addWidget(Check3);
    Option7->setChecked(true);
    Check3->setChecked(true);

    Frame2 = new QGroupBox("Apply Changes To", this);
    Option5 = new QRadioButton("Block of specific cells", Frame2);
    Option4 = new QRadioButton("Active sheet", Frame2);
    Option3 = new QRadioButton("Entire workbook", Frame2);
    auto* frame2Layout = new QHBoxLayout(Frame2);
    frame2Layout->addWidget(Option5);
    frame2Layout->addWidget(Option4);
    frame2Layout->addWidget(Option3);
    Option3->setChecked(true);
    Frame1 = new QGroupBox("Read Options", this);
    Option1 = new QRadioButton("Read Excel File Left to Right", Frame1);
    Option2 = new QRadioButton("Read Excel File Up and Down", Frame1);
    auto* frame1Layout = new QHBoxLayout(Frame1);
    frame1Layout->addWidget(Option1);
    frame1Layout->addWidget(Option2);
    Option1->setChecked(true);

    auto row = [](QWidget* a, QWidget* b) {
        auto* layout = new QHBoxLayout;
        layout->addWidget(a);
        layout->addWidget(b);
        return layout;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(ListView1, 1);
    left->addLayout(row(PushButton1, PushButton5));
    left->addLayout(row(PushButton7, PushButton3));
    left->addWidget(Frame4);
    left->addWidget(Frame5);
    left->addWidget(Frame3);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame2);
    right->addWidget(Frame1);
    right->addWidget(PushButton2);
    right->addWidget(ListView2, 1);
    right->addLayout(row(PushButton8, PushButton9));
    right->addWidget(PushButton4);
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
}

void Form1::addInputFiles(const QStringList& paths)
{
    QStringList rows = m_inputs->stringList();
    rows.append(paths);
    m_inputs->setStringList(rows);
}

convert::ConversionOptions Form1::options() const
{
    convert::ConversionOptions o;
    o.scope = Option3->isChecked()   ? convert::Scope::EntireWorkbook
              : Option4->isChecked() ? convert::Scope::ActiveSheet
              : Option5->isChecked() ? convert::Scope::Block
                                     : convert::Scope::None;
    o.mode = Option7->isChecked() ? convert::CommandMode::CreateTableThenInsert : convert::CommandMode::InsertOnly;
    o.semicolon = Check3->isChecked();
    o.tableName = Text1->text().toStdString();
    o.delimiter = Text2->text().toStdString();
    o.readOrder = Option2->isChecked() ? convert::ReadOrder::UpAndDown : convert::ReadOrder::LeftToRight;
    return o;
}

QStringList Form1::resultLines() const { return m_results->stringList(); }

void Form1::PushButton2_Click()
{
    DialogBlockPrompt prompt(this);
    excel::EmbeddedServer server(m_opener, &prompt);
    convert::RunServices services{server, m_probe, m_boxes, m_pointer, build::kSupportEmail};
    ModelRows inputs(*m_inputs);
    ModelResults results(*m_results);
    convert::RunConversion(inputs, options(), results, services);
}

void Form1::PushButton7_Click() { m_inputs->setStringList({}); }

void Form1::PushButton9_Click() { m_results->setStringList({}); }

} // namespace sw::app
