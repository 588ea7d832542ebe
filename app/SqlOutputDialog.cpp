#include "app/SqlOutputDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <limits>

namespace sw::app {
namespace {

int storedNumber(const std::string& text, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

} // namespace

SqlOutputDialog::SqlOutputDialog(SqlOutputServices services, QWidget* parent, convert::OptionTable table)
    : QDialog(parent), m_services(std::move(services)), m_preview(new QPlainTextEdit(this))
{
    setObjectName("SqlOutputDialog");
    setWindowTitle("SQL Output");
    auto* form = new QFormLayout;
    addControls(form, table);

    m_preview->setObjectName("preview");
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setToolTip("The first lines the options make for the selected workbook (or the first one), "
                          "without converting all of it.");
    auto* previewLabel = new QLabel("Preview (first 50 lines of the selected workbook):", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(previewLabel);
    right->addWidget(m_preview, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    resize(1000, 560);

    m_wait.setSingleShot(true);
    m_wait.setInterval(kPreviewWaitMs);
    connect(&m_wait, &QTimer::timeout, this, &SqlOutputDialog::refreshPreview);
    refreshPreview();
}

void SqlOutputDialog::addControls(QFormLayout* form, convert::OptionTable table)
{
    std::vector<const convert::Option*> shown;
    for (const convert::Option& option : table) {
        if (!option.label.empty() && !option.key.empty())
            shown.push_back(&option);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const convert::Option* a, const convert::Option* b) {
        return a->dialogRow < b->dialogRow;
    });
    for (const convert::Option* option : shown) {
        const std::string key = option->key;
        const std::string fallback = convert::defaultText(*option);
        const std::string stored = m_services.settings.read(key, fallback);
        const QString toolTip = QString::fromStdString(option->toolTip);
        QWidget* widget = nullptr;
        switch (option->kind) {
        case convert::OptionKind::Word:
        case convert::OptionKind::Choice: {
            auto* list = new QComboBox(this);
            for (const std::string& word : option->words)
                list->addItem(QString::fromStdString(word));
            // A stored word in another case (dialect names are not case sensitive) is still chosen.
            const int at = list->findText(QString::fromStdString(stored), Qt::MatchFixedString);
            list->setCurrentIndex(at >= 0 ? at : list->findText(QString::fromStdString(fallback)));
            connect(list, &QComboBox::currentTextChanged, this,
                    [this, key](const QString& text) { changed(key, text.toStdString()); });
            widget = list;
            break;
        }
        case convert::OptionKind::Switch: {
            auto* box = new QCheckBox(this);
            box->setChecked(stored == "True");
            connect(box, &QCheckBox::toggled, this,
                    [this, key](bool on) { changed(key, on ? "True" : "False"); });
            widget = box;
            break;
        }
        case convert::OptionKind::Number: {
            // The option's limits, as far as a spin box's int reaches.
            const int least =
                static_cast<int>(std::max<int64_t>(option->least, std::numeric_limits<int>::min()));
            const int most =
                static_cast<int>(std::min<int64_t>(option->most, std::numeric_limits<int>::max()));
            auto* number = new QSpinBox(this);
            number->setRange(least, most);
            number->setValue(storedNumber(stored, storedNumber(fallback, least)));
            number->setGroupSeparatorShown(true);
            connect(number, &QSpinBox::valueChanged, this,
                    [this, key](int value) { changed(key, std::to_string(value)); });
            widget = number;
            break;
        }
        case convert::OptionKind::Text:
        case convert::OptionKind::Texts: {
            auto* text = new QLineEdit(QString::fromStdString(stored), this);
            connect(text, &QLineEdit::textChanged, this,
                    [this, key, checked = *option, text, toolTip](const QString& value) {
                        // A text the option does not take stays unwritten, and says why.
                        const auto problem = convert::checkProblem(checked, value.toStdString());
                        text->setStyleSheet(problem ? "color: #b00020;" : "");
                        text->setToolTip(problem ? QString::fromStdString(*problem) : toolTip);
                        if (!problem)
                            changed(key, value.toStdString());
                    });
            widget = text;
            break;
        }
        }
        widget->setObjectName(QString::fromStdString(key));
        widget->setToolTip(toolTip);
        auto* label = new QLabel(QString::fromStdString(option->label), this);
        label->setBuddy(widget);
        label->setToolTip(toolTip);
        form->addRow(label, widget);
    }
}

void SqlOutputDialog::changed(const std::string& key, const std::string& value)
{
    m_services.settings.write(key, value);
    emit optionsChanged();
    m_wait.start();
}

void SqlOutputDialog::refreshPreview()
{
    m_wait.stop();
    m_preview->setPlainText(m_services.preview ? m_services.preview() : QString());
}

QString SqlOutputDialog::previewText() const
{
    return m_preview->toPlainText();
}

} // namespace sw::app
