#include "app/BlockPicker.h"

#include "app/BackgroundRun.h"

#include "convert/excel/Worksheet.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace sw::app {
namespace {

// One worksheet as a grid. Cells are read only when a view asks for them, so a sheet of a
// million rows scrolls without reading it all. A few empty rows and columns past the used
// range leave room to pick beyond it.
class SheetGridModel final : public QAbstractTableModel {
public:
    explicit SheetGridModel(excel::Worksheet& sheet, QObject* parent)
        : QAbstractTableModel(parent), m_sheet(sheet)
    {
        try {
            const excel::Range used = sheet.UsedRange();
            m_rows = std::min(used.lastRow() + 50, excel::kMaxRows);
            m_columns = std::min(std::max(used.lastColumn() + 5, 26), excel::kMaxColumns);
        } catch (...) {
            m_rows = 0; // a sheet without cells
            m_columns = 0;
        }
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        try {
            return QString::fromStdString(m_sheet.cellText(index.row() + 1, index.column() + 1));
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
    }
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return QString::fromStdString(excel::columnName(section + 1));
        return section + 1;
    }

private:
    excel::Worksheet& m_sheet;
    int m_rows = 0;
    int m_columns = 0;
};

QString cellAddress(int row, int column)
{
    return "$" + QString::fromStdString(excel::columnName(column)) + "$" + QString::number(row);
}

} // namespace

BlockPickerDialog::BlockPickerDialog(excel::Workbook& workbook, const QString& prompt, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_reference(new QLineEdit(this)),
      m_problem(new QLabel(this))
{
    setWindowTitle(QString::fromStdString(workbook.name()));
    m_reference->setObjectName("reference");
    m_problem->setObjectName("problem");
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setStyleSheet("color: #b00020;");
    m_problem->hide();
    excel::Worksheet* active = nullptr;
    try {
        active = &workbook.ActiveSheet();
    } catch (...) {
        active = nullptr;
    }
    for (excel::Worksheet* sheet : workbook.Worksheets()) {
        auto* grid = new QTableView(m_tabs);
        grid->setModel(new SheetGridModel(*sheet, grid));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &BlockPickerDialog::showSelection);
        if (sheet == active)
            m_activeTab = static_cast<int>(m_grids.size());
        m_grids.append(grid);
        m_names.append(QString::fromStdString(sheet->name()));
        m_tabs->addTab(grid, m_names.back());
    }
    m_tabs->setCurrentIndex(std::max(m_activeTab, 0));
    connect(m_tabs, &QTabWidget::currentChanged, this, &BlockPickerDialog::showSelection);
    connect(m_reference, &QLineEdit::textEdited, this, &BlockPickerDialog::highlightTyped);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_reference);
    layout->addWidget(m_problem);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(900, 600);
    m_reference->setFocus();
}

QString BlockPickerDialog::sheetPrefix(const QString& name)
{
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_.]*$");
    if (plain.match(name).hasMatch())
        return name + "!";
    QString quoted = name;
    quoted.replace("'", "''");
    return "'" + quoted + "'!";
}

void BlockPickerDialog::showSelection()
{
    if (m_typing)
        return; // the grid follows the field, not the other way round
    const int tab = m_tabs->currentIndex();
    if (tab < 0 || tab >= m_grids.size())
        return;
    const QItemSelection selection = m_grids[tab]->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // A selection of several areas stands for its first area.
    const QItemSelectionRange& area = selection.first();
    QString text = cellAddress(area.top() + 1, area.left() + 1);
    if (area.top() != area.bottom() || area.left() != area.right())
        text += ":" + cellAddress(area.bottom() + 1, area.right() + 1);
    if (tab != m_activeTab)
        text = sheetPrefix(m_names[tab]) + text;
    m_reference->setText(text);
    m_problem->hide();
}

std::variant<BlockPickerDialog::Block, QString> BlockPickerDialog::typedBlock() const
{
    const QString text = m_reference->text().trimmed();
    if (text.isEmpty())
        return QString("Type a reference such as B2:D5, or highlight a block.");
    excel::Reference ref;
    try {
        ref = excel::parseReference(text.toStdString());
    } catch (const std::exception&) {
        return "\"" + text + "\" is not a cell reference. Type one such as B2:D5.";
    }
    Block block{m_tabs->currentIndex(), ref.firstRow, ref.firstColumn, ref.lastRow, ref.lastColumn};
    if (ref.sheet) {
        const QString name = QString::fromStdString(*ref.sheet);
        block.tab = -1;
        for (int tab = 0; tab < m_names.size(); ++tab) {
            if (m_names[tab].compare(name, Qt::CaseInsensitive) == 0)
                block.tab = tab;
        }
        if (block.tab < 0)
            return "There is no worksheet \"" + name + "\" in this workbook.";
    }
    if (block.tab < 0 || block.tab >= m_grids.size())
        return QString("This workbook has no worksheet to pick a block on.");
    return block;
}

void BlockPickerDialog::highlightTyped()
{
    m_problem->hide();
    const auto typed = typedBlock();
    const Block* block = std::get_if<Block>(&typed);
    if (block == nullptr)
        return;
    m_typing = true;
    const QAbstractItemModel* model = m_grids.at(block->tab)->model();
    // Only the part that the grid shows can be highlighted; the reference keeps the whole block.
    const int lastRow = std::min(block->lastRow, model->rowCount());
    const int lastColumn = std::min(block->lastColumn, model->columnCount());
    if (block->firstRow <= lastRow && block->firstColumn <= lastColumn) {
        selectBlock(block->tab, block->firstRow, block->firstColumn, lastRow, lastColumn);
        m_grids.at(block->tab)->scrollTo(model->index(block->firstRow - 1, block->firstColumn - 1));
    } else {
        m_tabs->setCurrentIndex(block->tab);
        m_grids.at(block->tab)->clearSelection();
    }
    m_typing = false;
}

QString BlockPickerDialog::reference() const
{
    const auto typed = typedBlock();
    const Block* block = std::get_if<Block>(&typed);
    if (block == nullptr)
        return {};
    QString text = cellAddress(block->firstRow, block->firstColumn);
    if (block->firstRow != block->lastRow || block->firstColumn != block->lastColumn)
        text += ":" + cellAddress(block->lastRow, block->lastColumn);
    return block->tab == m_activeTab ? text : sheetPrefix(m_names[block->tab]) + text;
}

QString BlockPickerDialog::problem() const
{
    const auto typed = typedBlock();
    const QString* why = std::get_if<QString>(&typed);
    return why == nullptr ? QString() : *why;
}

void BlockPickerDialog::accept()
{
    const QString why = problem();
    if (why.isEmpty()) {
        QDialog::accept();
        return;
    }
    m_problem->setText(why);
    m_problem->show();
    m_reference->setFocus();
    m_reference->selectAll();
}

void BlockPickerDialog::selectBlock(int tab, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    m_tabs->setCurrentIndex(tab);
    QTableView* grid = m_grids.at(tab);
    const QAbstractItemModel* model = grid->model();
    const QItemSelection block(model->index(firstRow - 1, firstColumn - 1),
                               model->index(lastRow - 1, lastColumn - 1));
    grid->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
}

std::optional<std::string> DialogBlockPrompt::askForBlock(std::string_view prompt, excel::Workbook& workbook)
{
    // Asked from the run's thread, which waits meanwhile: the picker lives on the window's.
    std::optional<std::string> answer;
    runOnWindowThread([&] {
        BlockPickerDialog dialog(workbook, QString::fromStdString(std::string(prompt)), m_parent);
        if (dialog.exec() == QDialog::Accepted)
            answer = dialog.reference().toStdString();
    });
    return answer;
}

} // namespace sw::app
