#include "convert/excel/xls/detail/XlsWorkbook.h"

#include "convert/excel/xls/detail/SheetReader.h"

#include <bit>

namespace sw::xls::detail {

void XlsWorksheet::load() const
{
    if (m_cells)
        return;
    auto cells = std::make_unique<CellStore>();
    excel::common::readSheetOrExplain(
        m_book.path, name(), [&] { readSheet(m_book.stream, m_offset, m_book.globals, *cells); },
        "sheet \"" + name() + "\": ");
    m_cells = std::move(cells);
}

excel::Range XlsWorksheet::UsedRange()
{
    load();
    return usedRange(
        {!m_cells->empty(), m_cells->firstRow, m_cells->firstColumn, m_cells->lastRow, m_cells->lastColumn});
}

excel::CellValue XlsWorksheet::value(const StoredCell& cell) const
{
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return std::bit_cast<double>(cell.payload);
    case CellKind::Bool:
        return cell.payload != 0;
    case CellKind::Text:
        return std::string(m_book.globals.strings.get(static_cast<uint32_t>(cell.payload)));
    case CellKind::Error:
        return excel::ErrorCode{std::string(errorText(static_cast<uint8_t>(cell.payload)))};
    }
    return {};
}

void XlsWorksheet::renderCell(const StoredCell& cell, std::string& out) const
{
    const excel::FormatHandle& format = m_book.format(cell.xf);
    switch (cell.kind) {
    case CellKind::Empty:
        out.clear();
        break;
    case CellKind::Number:
        m_book.renderer->renderNumber(std::bit_cast<double>(cell.payload), format, m_book.globals.dates, out);
        break;
    case CellKind::Text:
        m_book.renderer->renderText(m_book.globals.strings.get(static_cast<uint32_t>(cell.payload)), format,
                                    m_book.globals.dates, out);
        break;
    default:
        m_book.renderer->renderInto(value(cell), format, m_book.globals.dates, out);
        break;
    }
}

excel::Cell XlsWorksheet::cell(int32_t row, int32_t column) const
{
    load();
    const StoredCell* found = m_cells->find(row, column);
    if (!found)
        return {};
    excel::Cell result;
    result.value = value(*found);
    result.numberFormat = m_book.globals.formats.code(m_book.globals.formats.codeOfStyle(found->xf));
    renderCell(*found, result.text);
    return result;
}

std::string XlsWorksheet::cellText(int32_t row, int32_t column) const
{
    load();
    std::string text;
    if (const StoredCell* found = m_cells->find(row, column))
        renderCell(*found, text);
    return text;
}

void XlsWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                            std::vector<std::string>& texts) const
{
    load();
    excel::common::clearRowTexts(texts, firstColumn, lastColumn);
    for (const StoredCell& cell : m_cells->row(row)) {
        const int32_t column = cell.column();
        if (column > lastColumn)
            break;
        if (column >= firstColumn)
            renderCell(cell, texts[static_cast<size_t>(column - firstColumn)]);
    }
}

XlsWorkbook::XlsWorkbook(std::unique_ptr<WorkbookData> data, std::string name)
    : TabbedWorkbook(std::move(name)), m_data(std::move(data))
{
    setFormats(*m_data->renderer, m_data->globals.dates);
    for (const SheetEntry& sheet : m_data->globals.sheets) {
        // Chart, macro and module sheets hold no cells to convert but keep their tab.
        if (sheet.kind != SheetKind::Worksheet)
            addOtherSheet(sheet.name);
        else
            addSheet(std::make_unique<XlsWorksheet>(*m_data, sheet.name, sheet.offset));
    }
    setActiveTab(m_data->globals.activeTab);
}

} // namespace sw::xls::detail
