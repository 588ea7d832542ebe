#include "convert/excel/xlsb/detail/XlsbWorkbook.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xlsb/detail/Records.h"
#include "convert/excel/xlsb/detail/SheetReader.h"

#include <new>

namespace sw::xlsb::detail {

const excel::FormatHandle& WorkbookData::format(uint32_t index)
{
    if (handles.empty()) {
        handles.reserve(formats.codeCount());
        for (uint32_t i = 0; i < formats.codeCount(); ++i)
            handles.push_back(renderer->compile(formats.code(i)));
    }
    return handles[index];
}

void XlsbWorksheet::load() const
{
    if (m_cells)
        return;
    const std::string& path = m_book.package.path();
    auto cells = std::make_unique<CellStore>();
    StringPool strings;
    try {
        PartSource source(m_book.package.zip(), m_part);
        readSheetPart(source, m_part, {m_book.formats, m_book.sharedStrings.size()}, *cells, strings);
    } catch (const FileError& error) {
        throw excel::ServerError(excel::common::notReadableMessage(path, error.what()));
    } catch (const std::bad_alloc&) {
        throw excel::ServerError("\"" + path + "\" is too large: sheet \"" + m_name + "\" does not fit in memory.");
    }
    m_cells = std::move(cells);
    m_strings = std::move(strings);
}

excel::Range XlsbWorksheet::UsedRange()
{
    load();
    if (m_cells->empty())
        return Cells(1, 1);
    return {*this, m_cells->firstRow, m_cells->firstColumn, m_cells->lastRow, m_cells->lastColumn};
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
    texts.resize(lastColumn >= firstColumn ? static_cast<size_t>(lastColumn - firstColumn) + 1 : 0);
    for (std::string& text : texts)
        text.clear();
    if (texts.empty())
        return;
    for (const StoredCell& cell : m_cells->row(row, firstColumn, lastColumn))
        renderCell(cell, texts[static_cast<size_t>(cell.column() - firstColumn)]);
}

excel::Worksheet& XlsbWorkbook::ActiveSheet()
{
    if (m_sheets.empty())
        throw excel::ServerError("Workbook \"" + m_name + "\" has no sheets.");
    return *m_sheets[m_activeTab < m_sheets.size() ? m_activeTab : 0];
}

void XlsbWorkbook::addWorksheet(std::string name, std::string part)
{
    m_sheets.push_back(std::make_unique<XlsbWorksheet>(*m_data, std::move(name), std::move(part)));
    m_worksheets.push_back(m_sheets.back().get());
}

void XlsbWorkbook::addChartSheet(std::string name)
{
    m_sheets.push_back(std::make_unique<excel::ChartSheet>(std::move(name)));
}

} // namespace sw::xlsb::detail
