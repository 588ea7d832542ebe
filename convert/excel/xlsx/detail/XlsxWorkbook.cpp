#include "convert/excel/xlsx/detail/XlsxWorkbook.h"

#include "convert/excel/common/ReadErrors.h"

namespace sw::xlsx::detail {

void XlsxWorksheet::load() const
{
    if (m_cells)
        return;
    auto cells = std::make_unique<CellStore>();
    UsedBounds used;
    excel::common::readSheetOrExplain(m_book.package.path(), name(), [&] {
        readWorksheet(m_book.package, m_part,
                      {m_book.formats, m_book.strings, m_book.sharedCount, m_book.dates}, *cells, used);
    });
    m_cells = std::move(cells);
    m_used = used;
}

excel::Range XlsxWorksheet::UsedRange()
{
    load();
    return usedRange(m_used);
}

excel::CellValue XlsxWorksheet::value(const StoredCell& cell) const
{
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Bool:
        return cell.payload != 0;
    case CellKind::Text:
        return std::string(m_book.strings.get(static_cast<uint32_t>(cell.payload)));
    case CellKind::Error:
        return excel::ErrorCode{std::string(m_book.strings.get(static_cast<uint32_t>(cell.payload)))};
    default:
        return cellNumber(cell);
    }
}

void XlsxWorksheet::renderCell(const StoredCell& cell, std::string& out) const
{
    const excel::FormatHandle& format = m_book.format(cell.format);
    switch (cell.kind) {
    case CellKind::Empty:
        out.clear();
        break;
    case CellKind::Text:
        m_book.renderer->renderText(m_book.strings.get(static_cast<uint32_t>(cell.payload)), format, m_book.dates, out);
        break;
    case CellKind::Bool:
    case CellKind::Error:
        m_book.renderer->renderInto(value(cell), format, m_book.dates, out);
        break;
    default:
        m_book.renderer->renderNumber(cellNumber(cell), format, m_book.dates, out);
        break;
    }
}

namespace {

// Every stored cell of columns first..last of one row, in column order, with its place from 0.
template <class Visit>
void visitRow(CellStore::RowCursor cursor, int32_t firstColumn, int32_t lastColumn, Visit visit)
{
    StoredCell cell;
    while (cursor.next(cell)) {
        if (cell.column > lastColumn)
            break;
        if (cell.column >= firstColumn)
            visit(cell, static_cast<size_t>(cell.column - firstColumn));
    }
}

} // namespace

void XlsxWorksheet::fillCell(const StoredCell& stored, excel::Cell& cell) const
{
    cell.value = value(stored);
    cell.numberFormat = m_book.formats.code(stored.format);
    renderCell(stored, cell.text);
}

excel::Cell XlsxWorksheet::cell(int32_t row, int32_t column) const
{
    load();
    const auto found = m_cells->find(row, column);
    excel::Cell result;
    if (found)
        fillCell(*found, result);
    return result;
}

std::string XlsxWorksheet::cellText(int32_t row, int32_t column) const
{
    load();
    const auto found = m_cells->find(row, column);
    std::string text;
    if (found)
        renderCell(*found, text);
    return text;
}

void XlsxWorksheet::rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn,
                             std::vector<excel::Cell>& cells) const
{
    load();
    excel::common::clearRowCells(cells, firstColumn, lastColumn);
    visitRow(m_cells->row(row), firstColumn, lastColumn,
             [&](const StoredCell& stored, size_t at) { fillCell(stored, cells[at]); });
}

void XlsxWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                             std::vector<std::string>& texts) const
{
    load();
    excel::common::clearRowTexts(texts, firstColumn, lastColumn);
    visitRow(m_cells->row(row), firstColumn, lastColumn,
             [&](const StoredCell& cell, size_t at) { renderCell(cell, texts[at]); });
}

} // namespace sw::xlsx::detail
