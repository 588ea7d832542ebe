#include "convert/excel/xlsx/detail/SheetParser.h"

#include "convert/excel/Cell.h"
#include "convert/excel/Range.h"
#include "convert/excel/xlsx/detail/Package.h"
#include "convert/excel/xlsx/detail/StringStore.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Values.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sw::xlsx::detail {
namespace {

// The t attribute of a cell (ECMA-376 Part 1, 18.18.11 ST_CellType).
enum class CellType { Number, Shared, FormulaString, Inline, Bool, Error, Date };

std::optional<CellType> cellType(const char* text)
{
    if (!text)
        return CellType::Number;
    static constexpr std::pair<const char*, CellType> kTypes[] = {
        {"n", CellType::Number},         {"s", CellType::Shared}, {"str", CellType::FormulaString},
        {"inlineStr", CellType::Inline}, {"b", CellType::Bool},   {"e", CellType::Error},
        {"d", CellType::Date},
    };
    for (const auto& [name, type] : kTypes) {
        if (std::strcmp(text, name) == 0)
            return type;
    }
    return std::nullopt;
}

std::optional<uint32_t> parseUnsigned(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

class WorksheetHandler final : public XmlHandler {
public:
    WorksheetHandler(const std::string& part, const SheetContext& context, CellStore& cells, UsedBounds& used)
        : m_part(part), m_context(context), m_store(cells), m_used(used)
    {
    }

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!isSpreadsheetNamespace(name.uri))
            return;
        if (m_inCell) {
            startInCell(name.local);
        } else if (m_inRow && name.local == "c") {
            startCell(attributes);
        } else if (m_inSheetData && name.local == "row") {
            startRow(attributes);
        } else if (name.local == "sheetData") {
            m_inSheetData = true;
        }
    }

    void endElement(const XmlName& name) override
    {
        if (!isSpreadsheetNamespace(name.uri))
            return;
        if (m_inCell) {
            if (name.local == "c") {
                endCell();
            } else if (name.local == "v" || name.local == "t") {
                m_capture = false;
            } else if (name.local == "rPh") {
                --m_phonetic;
            } else if (name.local == "is") {
                m_inInline = false;
            }
        } else if (m_inRow && name.local == "row") {
            m_store.addRow(m_row, m_cells);
            m_cells.clear();
            m_inRow = false;
        } else if (name.local == "sheetData") {
            m_inSheetData = false;
        }
    }

    void characters(std::string_view text) override
    {
        if (m_capture)
            m_text += text;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw FileError("cell " + excel::columnName(m_column) + std::to_string(m_row) + " in part " + m_part +
                        " " + what);
    }

    void startRow(const char** attributes)
    {
        const char* r = attribute(attributes, "r");
        m_rowHasReference = r != nullptr;
        if (r) {
            const auto number = parseUnsigned(r);
            if (!number || *number < 1 || *number > static_cast<uint32_t>(excel::kMaxRows))
                throw FileError("part " + m_part + " has a row numbered \"" + r + "\"");
            m_row = static_cast<int32_t>(*number);
        } else {
            if (m_lastRow >= excel::kMaxRows)
                throw FileError("part " + m_part + " has rows beyond the last row of a sheet");
            m_row = m_lastRow + 1;
        }
        m_lastRow = m_row;
        m_inRow = true;
        m_firstCellOfRow = true;
        m_nextColumn = 1;
    }

    void startCell(const char** attributes)
    {
        const char* r = attribute(attributes, "r");
        if (r) {
            const auto position = parseCellReference(r);
            if (!position)
                throw FileError("part " + m_part + " has a cell at \"" + r +
                                "\", which is no cell reference");
            // A row written without r takes its number from its first cell, if that has one.
            if (!m_rowHasReference && m_firstCellOfRow)
                m_row = m_lastRow = position->row;
            m_column = position->column;
        } else {
            if (m_nextColumn > excel::kMaxColumns)
                throw FileError("part " + m_part + " has cells beyond the last column of row " +
                                std::to_string(m_row));
            m_column = m_nextColumn;
        }
        m_firstCellOfRow = false;
        m_nextColumn = m_column + 1;
        const char* type = attribute(attributes, "t");
        const auto parsed = cellType(type);
        if (!parsed)
            fail(std::string("has the unknown type \"") + type + "\"");
        m_type = *parsed;
        const char* style = attribute(attributes, "s");
        m_style = style ? parseUnsigned(style).value_or(0) : 0;
        m_inCell = true;
        m_hasValue = false;
        m_hasFormula = false;
        m_inInline = false;
        m_phonetic = 0;
        m_text.clear();
    }

    void startInCell(std::string_view local)
    {
        if (local == "v") {
            m_hasValue = true;
            m_capture = true;
            m_text.clear();
        } else if (local == "f") {
            m_hasFormula = true;
        } else if (local == "is") {
            m_type = CellType::Inline; // an inline string is text whatever t says
            m_inInline = true;
            m_hasValue = true;
            m_text.clear();
        } else if (m_inInline && local == "rPh") {
            ++m_phonetic;
        } else if (m_inInline && local == "t" && m_phonetic == 0) {
            m_capture = true;
        }
    }

    void endCell()
    {
        m_inCell = false;
        m_capture = false;
        StoredCell cell;
        cell.column = m_column;
        cell.format = m_context.formats.codeOfStyle(m_style);
        if (m_hasValue)
            setValue(cell);
        if (cell.kind == CellKind::Empty && m_style == 0 && !m_hasFormula)
            return;
        m_cells.push_back(cell);
        if (!m_used.any) {
            m_used = {true, m_row, m_column, m_row, m_column};
        } else {
            m_used.firstRow = std::min(m_used.firstRow, m_row);
            m_used.lastRow = std::max(m_used.lastRow, m_row);
            m_used.firstColumn = std::min(m_used.firstColumn, m_column);
            m_used.lastColumn = std::max(m_used.lastColumn, m_column);
        }
    }

    void setValue(StoredCell& cell)
    {
        switch (m_type) {
        case CellType::Number:
            setNumber(cell);
            break;
        case CellType::Shared: {
            const auto index = parseUnsigned(m_text);
            if (!index || *index >= m_context.sharedCount)
                fail("refers to shared string \"" + m_text + "\", which the workbook does not have");
            cell.kind = CellKind::Text;
            cell.payload = *index;
            break;
        }
        case CellType::FormulaString:
        case CellType::Inline:
            decodeEscapes(m_text);
            cell.kind = CellKind::Text;
            cell.payload = m_context.strings.add(m_text);
            break;
        case CellType::Bool:
            if (m_text == "1" || m_text == "true" || m_text == "0" || m_text == "false") {
                cell.kind = CellKind::Bool;
                cell.payload = m_text == "1" || m_text == "true" ? 1 : 0;
            } else {
                fail("holds \"" + m_text + "\" where a boolean belongs");
            }
            break;
        case CellType::Error:
            cell.kind = CellKind::Error;
            cell.payload = m_context.strings.add(m_text);
            break;
        case CellType::Date: {
            if (m_text.empty())
                break;
            const auto serial = isoDateSerial(m_text, m_context.dates);
            if (!serial)
                fail("holds \"" + m_text + "\" where an ISO 8601 date belongs");
            cell.kind = CellKind::Double;
            cell.payload = doubleBits(*serial);
            break;
        }
        }
    }

    void setNumber(StoredCell& cell)
    {
        if (const auto decimal = parseShortDecimal(m_text)) {
            cell.kind = static_cast<CellKind>(static_cast<int>(CellKind::Decimal0) + decimal->scale);
            cell.payload = static_cast<uint32_t>(decimal->mantissa);
            return;
        }
        if (m_text.find_first_not_of(" \t\r\n") == std::string::npos)
            return; // <v/>: no value
        const auto number = parseNumber(m_text);
        if (!number)
            fail("holds \"" + m_text + "\" where a number belongs");
        cell.kind = CellKind::Double;
        cell.payload = doubleBits(*number);
    }

    const std::string& m_part;
    const SheetContext& m_context;
    CellStore& m_store;
    UsedBounds& m_used;

    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_capture = false;
    bool m_rowHasReference = false;
    bool m_firstCellOfRow = false;
    int m_phonetic = 0;
    int32_t m_row = 0;
    int32_t m_lastRow = 0;
    int32_t m_column = 0;
    int32_t m_nextColumn = 1;
    CellType m_type = CellType::Number;
    uint32_t m_style = 0;
    bool m_hasValue = false;
    bool m_hasFormula = false;
    std::string m_text;
    std::vector<StoredCell> m_cells;
};

} // namespace

void readWorksheet(const Package& package, const std::string& part, const SheetContext& context,
                   CellStore& cells, UsedBounds& used)
{
    WorksheetHandler handler(part, context, cells, used);
    parsePart(package, part, handler);
    cells.finish();
}

} // namespace sw::xlsx::detail
