#include "convert/excel/xls/detail/XlsWorkbook.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xls/detail/SheetReader.h"

#include <bit>
#include <new>

namespace sw::xls::detail {

void XlsWorksheet::load() const
{
    if (m_cells)
        return;
    auto cells = std::make_unique<CellStore>();
    try {
        readSheet(m_book.stream, m_offset, m_book.globals, *cells);
    } catch (const FileError& error) {
        throw excel::ServerError(notReadableMessage(m_book.path, "sheet \"" + name() + "\": " + error.what()));
    } catch (const std::bad_alloc&) {
        throw excel::ServerError("\"" + m_book.path + "\" is too large: sheet \"" + name() +
                                 "\" does not fit in memory.");
    }
    m_cells = std::move(cells);
}

excel::Range XlsWorksheet::UsedRange()
{
    load();
    return usedRange(!m_cells->empty(), m_cells->firstRow, m_cells->firstColumn, m_cells->lastRow,
                     m_cells->lastColumn);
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
        return excel::ErrorCode{errorText(static_cast<uint8_t>(cell.payload))};
    }
    return {};
}

std::string XlsWorksheet::text(const StoredCell& cell) const
{
    if (cell.kind == CellKind::Empty)
        return {};
    return m_book.renderer->render(value(cell), m_book.globals.formats.code(cell.xf), m_book.globals.dates);
}

excel::Cell XlsWorksheet::cell(int32_t row, int32_t column) const
{
    load();
    const StoredCell* found = m_cells->find(row, column);
    if (!found)
        return {};
    excel::Cell result;
    result.value = value(*found);
    result.numberFormat = m_book.globals.formats.code(found->xf);
    if (found->kind != CellKind::Empty)
        result.text = m_book.renderer->render(result.value, result.numberFormat, m_book.globals.dates);
    return result;
}

std::string XlsWorksheet::cellText(int32_t row, int32_t column) const
{
    load();
    const StoredCell* found = m_cells->find(row, column);
    return found ? text(*found) : std::string();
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
            texts[static_cast<size_t>(column - firstColumn)] = text(cell);
    }
}

XlsWorkbook::XlsWorkbook(std::unique_ptr<WorkbookData> data, std::string name)
    : TabbedWorkbook(std::move(name)), m_data(std::move(data))
{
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
