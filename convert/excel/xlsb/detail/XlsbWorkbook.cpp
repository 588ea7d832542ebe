#include "convert/excel/xlsb/detail/XlsbWorkbook.h"

#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/xlsb/detail/Records.h"
#include "convert/excel/xlsb/detail/SheetReader.h"

namespace sw::xlsb::detail {

void XlsbWorksheet::load() const
{
    if (m_cells)
        return;
    auto cells = std::make_unique<CellStore>();
    StringPool strings;
    excel::common::readSheetOrExplain(m_book.package.path(), name(), [&] {
        excel::common::ZipPackage::Reader source(m_book.package.zip(), m_part);
        readSheetPart(source, m_part, {m_book.formats, m_book.sharedStrings.size()}, *cells, strings);
    });
    m_cells = std::move(cells);
    m_strings = std::move(strings);
}

excel::Range XlsbWorksheet::UsedRange()
{
    load();
    return usedRange(
        {!m_cells->empty(), m_cells->firstRow, m_cells->firstColumn, m_cells->lastRow, m_cells->lastColumn});
}

excel::CellValue XlsbWorksheet::value(const StoredCell& cell) const
{
    const auto id = static_cast<uint32_t>(cell.payload());
    switch (cell.kind()) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return cell.number();
    case CellKind::Bool:
        return cell.payload() != 0;
    case CellKind::SharedText:
        return std::string(m_book.sharedStrings.get(id));
    case CellKind::InlineText:
        return std::string(m_strings.get(id));
    case CellKind::Error:
        return excel::ErrorCode{std::string(errorText(static_cast<uint8_t>(cell.payload())))};
    }
    return {};
}

void XlsbWorksheet::renderCell(const StoredCell& cell, std::string& out) const
{
    const excel::FormatHandle& format = m_book.format(cell.format());
    const auto id = static_cast<uint32_t>(cell.payload());
    switch (cell.kind()) {
    case CellKind::Empty:
        out.clear();
        break;
    case CellKind::Number:
        m_book.renderer->renderNumber(cell.number(), format, m_book.dates, out);
        break;
    case CellKind::SharedText:
        m_book.renderer->renderText(m_book.sharedStrings.get(id), format, m_book.dates, out);
        break;
    case CellKind::InlineText:
        m_book.renderer->renderText(m_strings.get(id), format, m_book.dates, out);
        break;
    default:
        m_book.renderer->renderInto(value(cell), format, m_book.dates, out);
        break;
    }
}

excel::Cell XlsbWorksheet::cell(int32_t row, int32_t column) const
{
    load();
    const StoredCell* found = m_cells->find(row, column);
    if (!found)
        return {};
    excel::Cell result;
    result.value = value(*found);
    result.numberFormat = m_book.formats.code(found->format());
    renderCell(*found, result.text);
    return result;
}

std::string XlsbWorksheet::cellText(int32_t row, int32_t column) const
{
    load();
    std::string text;
    if (const StoredCell* found = m_cells->find(row, column))
        renderCell(*found, text);
    return text;
}

void XlsbWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                             std::vector<std::string>& texts) const
{
    load();
    excel::common::clearRowTexts(texts, firstColumn, lastColumn);
    if (texts.empty())
        return;
    for (const StoredCell& cell : m_cells->row(row, firstColumn, lastColumn))
        renderCell(cell, texts[static_cast<size_t>(cell.column() - firstColumn)]);
}

} // namespace sw::xlsb::detail
