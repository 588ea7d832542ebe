/*
 * Handles the worksheet events. start and end calls track whether the reader is in sheetData, a
 * row or a cell. startRow and startCell take positions from r attributes or from the previous row
 * and column, and the text inside <v> or an inline <t> is gathered into m_text. When a cell ends,
 * setValue turns that text into a stored cell by its type. When a row ends, its cells go to the
 * content's CellStore in one addRow call, and finish builds the store's index. Merged areas and
 * the declared dimension are read outside sheetData, and malformed values throw FileError naming
 * the cell.
 */
#include "convert/excel/xlsx/detail/SheetBuilder.h"

#include "convert/excel/Range.h"
#include "convert/excel/common/BiffValues.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Values.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace sw::xlsx::detail {
namespace {

// Parses a decimal count such as a row number or style index. Up to nine digits cannot pass
// 999999999, so the fast loop needs no overflow check. Anything else, like " 12 " or a ten-digit
// number, is trimmed and goes through from_chars, which rejects signs, trailing text and values
// above 4294967295.
std::optional<uint32_t> parseUnsigned(std::string_view text)
{
    if (!text.empty() && text.size() <= 9) {
        // The usual form: digits only.
        uint32_t value = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        if (i == text.size())
            return value;
    }
    text = trimmed(text);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "A1:B2" as an area; none for a malformed reference.
std::optional<excel::CellArea> parseArea(std::optional<std::string_view> ref)
{
    // Without a colon there is no area: a lone "A1" yields none, as does a missing ref.
    const size_t colon = ref ? ref->find(':') : std::string_view::npos;
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto first = parseCellReference(ref->substr(0, colon));
    const auto last = parseCellReference(ref->substr(colon + 1));
    if (!first || !last)
        return std::nullopt;
    // Corners are put in order, so "C5:A2" gives the same area as "A2:C5".
    return excel::CellArea{std::min(first->row, last->row), std::min(first->column, last->column),
                           std::max(first->row, last->row), std::max(first->column, last->column)};
}

} // namespace

std::optional<SheetBuilder::CellType> SheetBuilder::cellType(std::string_view text)
{
    // Only the seven ST_CellType spellings are accepted; any other, including an empty t, gives
    // none, which startCell rejects.
    if (text.size() == 1) {
        switch (text[0]) {
        case 'n':
            return CellType::Number;
        case 's':
            return CellType::Shared;
        case 'b':
            return CellType::Bool;
        case 'e':
            return CellType::Error;
        case 'd':
            return CellType::Date;
        default:
            return std::nullopt;
        }
    }
    if (text == "str")
        return CellType::FormulaString;
    if (text == "inlineStr")
        return CellType::Inline;
    return std::nullopt;
}

SheetBuilder::SheetBuilder(const std::string& part, const SheetContext& context, SheetContent& content)
    : m_part(part), m_context(context), m_content(content)
{
}

void SheetBuilder::end(SheetElement element)
{
    // Inside a cell only its own end closes it. The ends of v, t, rPh and is just undo what their
    // starts set, and a row end is ignored.
    if (m_inCell) {
        switch (element) {
        case SheetElement::Cell:
            endCell();
            break;
        case SheetElement::Value:
        case SheetElement::Text:
            m_capture = false;
            break;
        case SheetElement::Phonetic:
            --m_phonetic;
            break;
        case SheetElement::InlineString:
            m_inInline = false;
            break;
        default:
            break;
        }
    } else if (m_inRow && element == SheetElement::Row) {
        // The row's cells go to the store in one call, and the vector is cleared for reuse by the
        // next row.
        m_content.cells.addRow(m_row, m_cells);
        m_cells.clear();
        m_inRow = false;
    } else if (element == SheetElement::SheetData) {
        m_inSheetData = false;
    }
}

void SheetBuilder::finish()
{
    m_content.cells.finish();
}

void SheetBuilder::fail(const std::string& what) const
{
    // The message names the cell from m_column and m_row, so it is only meaningful once startCell
    // has set them.
    throw FileError("cell " + excel::columnName(m_column) + std::to_string(m_row) + " in part " + m_part +
                    " " + what);
}

void SheetBuilder::startRow(std::optional<std::string_view> r)
{
    m_rowHasReference = r.has_value();
    if (r) {
        const auto number = parseUnsigned(*r);
        // Row numbers outside 1..kMaxRows are refused, which also keeps m_lastRow + 1 from
        // overflowing.
        if (!number || *number < 1 || *number > static_cast<uint32_t>(excel::kMaxRows))
            throw FileError("part " + m_part + " has a row numbered \"" + std::string(*r) + "\"");
        m_row = static_cast<int32_t>(*number);
    } else {
        // A row without r follows the previous one, and a first such row becomes row 1 because
        // m_lastRow starts at 0; after row kMaxRows there is no room left.
        if (m_lastRow >= excel::kMaxRows)
            throw FileError("part " + m_part + " has rows beyond the last row of a sheet");
        m_row = m_lastRow + 1;
    }
    m_lastRow = m_row;
    m_inRow = true;
    m_firstCellOfRow = true;
    // Column positions restart, so a first cell without r lands in column 1.
    m_nextColumn = 1;
}

void SheetBuilder::startCell(std::optional<std::string_view> r, std::optional<std::string_view> type,
                             std::optional<std::string_view> style)
{
    if (r) {
        const auto position = parseCellReference(*r);
        if (!position)
            throw FileError("part " + m_part + " has a cell at \"" + std::string(*r) +
                            "\", which is no cell reference");
        // A row written without r takes its number from its first cell, if that has one.
        if (!m_rowHasReference && m_firstCellOfRow)
            m_row = m_lastRow = position->row;
        m_column = position->column;
    } else {
        // A cell without r follows the previous cell; m_nextColumn beyond kMaxColumns means the
        // last column is already taken.
        if (m_nextColumn > excel::kMaxColumns)
            throw FileError("part " + m_part + " has cells beyond the last column of row " +
                            std::to_string(m_row));
        m_column = m_nextColumn;
    }
    m_firstCellOfRow = false;
    // Later cells without r follow this one, whatever column its r put it in.
    m_nextColumn = m_column + 1;
    if (!type) {
        m_type = CellType::Number;
    } else {
        const std::optional<CellType> parsed = cellType(*type);
        if (!parsed)
            fail("has the unknown type \"" + std::string(*type) + "\"");
        m_type = *parsed;
    }
    // A missing or unparseable s falls back to style 0.
    m_style = style ? parseUnsigned(*style).value_or(0) : 0;
    m_inCell = true;
    m_hasValue = false;
    m_hasFormula = false;
    m_inInline = false;
    m_phonetic = 0;
    // Per-cell state is reset here because endCell and plainCell decide what the cell holds from
    // these flags.
    m_text.clear();
}

void SheetBuilder::startInCell(SheetElement element)
{
    switch (element) {
    case SheetElement::Value:
        m_hasValue = true;
        // Text is gathered only from here to the </v>, starting empty, so a value never mixes with
        // earlier text.
        m_capture = true;
        m_text.clear();
        break;
    case SheetElement::Formula:
        m_hasFormula = true;
        break;
    case SheetElement::InlineString:
        m_type = CellType::Inline; // an inline string is text whatever t says
        m_inInline = true;
        // An <is> counts as a value even without a <t>, giving an empty string.
        m_hasValue = true;
        m_text.clear();
        break;
    case SheetElement::Phonetic:
        // Phonetic runs matter only inside an inline string; the count tracks their nesting so
        // that their <t> text is left out.
        if (m_inInline)
            ++m_phonetic;
        break;
    case SheetElement::Text:
        // m_text is not cleared for each <t>, so rich-text runs join:
        // <r><t>a</t></r><r><t>b</t></r> becomes "ab".
        if (m_inInline && m_phonetic == 0)
            m_capture = true;
        break;
    default:
        break;
    }
}

void SheetBuilder::endCell(std::string_view value)
{
    m_inCell = false;
    m_capture = false;
    StoredCell cell;
    cell.column = m_column;
    // The number format comes from the style even for a cell without a value, so a styled empty
    // cell keeps its format.
    cell.format = m_context.formats.codeOfStyle(m_style);
    if (m_hasValue)
        setValue(cell, value);
    // A cell with no value, style 0 and no formula, such as <c r="A1"/>, is not stored and does
    // not widen the used bounds; <c r="A1" s="3"/> is kept as Empty.
    if (cell.kind == CellKind::Empty && m_style == 0 && !m_hasFormula)
        return;
    m_cells.push_back(cell);
}

void SheetBuilder::addMergedArea(std::optional<std::string_view> ref)
{
    // A malformed reference merges nothing: the cells keep their own values.
    if (const auto area = parseArea(ref))
        m_content.merged.push_back(*area);
}

void SheetBuilder::declareArea(std::optional<std::string_view> ref)
{
    // A single cell ("A1") declares no area worth reading ahead; a malformed one none at all.
    if (const auto area = parseArea(ref))
        m_content.cells.declareBounds(
            {true, area->firstRow, area->firstColumn, area->lastRow, area->lastColumn});
}

void SheetBuilder::setValue(StoredCell& cell, std::string_view text)
{
    switch (m_type) {
    case CellType::Number:
        setNumber(cell, text);
        break;
    case CellType::Shared: {
        const auto index = parseUnsigned(text);
        // A shared cell holds only the index, and one outside 0..sharedCount-1 fails the read.
        if (!index || *index >= m_context.sharedCount)
            fail("refers to shared string \"" + std::string(text) + "\", which the workbook does not have");
        cell.kind = CellKind::SharedText;
        cell.payload = *index;
        break;
    }
    case CellType::FormulaString:
    case CellType::Inline:
        // From plainCell the text lies in the reader's buffer and is copied so decodeEscapes can
        // rewrite it; from endCell() it already is m_text, and the self-assignment is skipped.
        if (text.data() != m_text.data())
            m_text.assign(text);
        decodeEscapes(m_text);
        cell.kind = CellKind::SheetText;
        // Inline and formula strings go to the sheet's own pool, and the payload is the id it
        // returns.
        cell.payload = m_content.strings.add(m_text);
        break;
    case CellType::Bool:
        // Only 1, true, 0 and false are accepted as booleans.
        if (text == "1" || text == "true" || text == "0" || text == "false") {
            cell.kind = CellKind::Bool;
            cell.payload = text == "1" || text == "true" ? 1 : 0;
        } else {
            fail("holds \"" + std::string(text) + "\" where a boolean belongs");
        }
        break;
    case CellType::Error:
        if (const auto code = excel::common::errorCode(text)) {
            cell.kind = CellKind::Error;
            cell.payload = *code;
        } else { // no error a spreadsheet writes: keep what the file says as text
            cell.kind = CellKind::SheetText;
            cell.payload = m_content.strings.add(text);
        }
        break;
    case CellType::Date: {
        // An empty date value leaves the cell Empty rather than failing.
        if (text.empty())
            break;
        // The serial depends on the workbook's 1900 or 1904 date system.
        const auto serial = isoDateSerial(text, m_context.dates);
        if (!serial)
            fail("holds \"" + std::string(text) + "\" where an ISO 8601 date belongs");
        cell = StoredCell::number(cell.column, cell.format, *serial);
        break;
    }
    }
}

void SheetBuilder::setNumber(StoredCell& cell, std::string_view text)
{
    // A short decimal picks its kind by adding its scale to Decimal0, and the mantissa's bits go
    // into payload as a uint32_t.
    if (const auto decimal = parseShortDecimal(text)) {
        cell.kind = static_cast<CellKind>(static_cast<int>(CellKind::Decimal0) + decimal->scale);
        cell.payload = static_cast<uint32_t>(decimal->mantissa);
        return;
    }
    if (trimmed(text).empty())
        return; // <v/>: no value
    const auto number = parseNumber(text);
    // Text that is neither a short decimal, blank nor accepted by parseNumber fails the read.
    if (!number)
        fail("holds \"" + std::string(text) + "\" where a number belongs");
    // StoredCell::number builds the double cell with the same column and format.
    cell = StoredCell::number(cell.column, cell.format, *number);
}

} // namespace sw::xlsx::detail
