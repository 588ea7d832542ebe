#include "app/BlockPicker.h"

#include "convert/excel/Worksheet.h"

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
    explicit SheetGridModel(excel::Worksheet& sheet, QObject* parent) : QAbstractTableModel(parent), m_sheet(sheet)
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

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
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
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_reference(new QLineEdit(this))
{
    setWindowTitle(QString::fromStdString(workbook.name()));
    m_reference->setObjectName("reference");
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
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BlockPickerDialog::showSelection);
        if (sheet == active)
            m_activeTab = static_cast<int>(m_grids.size());
        m_grids.append(grid);
        m_names.append(QString::fromStdString(sheet->name()));
        m_tabs->addTab(grid, m_names.back());
    }
    m_tabs->setCurrentIndex(m_activeTab);
    connect(m_tabs, &QTabWidget::currentChanged, this, &BlockPickerDialog::showSelection);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_reference);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(900, 600);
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
}

QString BlockPickerDialog::reference() const { return m_reference->text().trimmed(); }

void BlockPickerDialog::selectBlock(int tab, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    m_tabs->setCurrentIndex(tab);
    QTableView* grid = m_grids.at(tab);
    const QAbstractItemModel* model = grid->model();
    const QItemSelection block(model->index(firstRow - 1, firstColumn - 1), model->index(lastRow - 1, lastColumn - 1));
    grid->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
}

std::optional<std::string> DialogBlockPrompt::askForBlock(std::string_view prompt, excel::Workbook& workbook)
{
    BlockPickerDialog dialog(workbook, QString::fromStdString(std::string(prompt)), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reference().toStdString();
}

} // namespace sw::app
