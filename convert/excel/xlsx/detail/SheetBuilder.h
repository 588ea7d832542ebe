// Turns the element events of a worksheet part (ECMA-376-1, 18.3.1.99 worksheet,
// 18.3.1.80 sheetData, 18.3.1.73 row, 18.3.1.4 c) into rows of a CellStore. Both XML readers
// of worksheets (the cell scanner and the expat path) feed it, so they agree by construction.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/common/NumberFormats.h"
#include "convert/excel/common/StoredSheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::xlsx::detail {

using excel::common::CellKind;
using excel::common::NumberFormats;
using excel::common::SheetContent;
using excel::common::StoredCell;
using excel::common::StringPool;

// What a worksheet needs from its workbook.
// Inline strings go to the sheet's own strings: the workbook's stay as they are once it is
// open, so that its sheets' rows can be read while another sheet is read.
struct SheetContext {
    const NumberFormats& formats;
    uint32_t sharedCount; // the workbook's shared strings, ids 0..sharedCount-1
    excel::DateSystem dates;
};

// The SpreadsheetML elements a worksheet reader acts on; everything else is Other.
enum class SheetElement : uint8_t {
    Other,
    SheetData,
    Row,
    Cell,
    Value,
    Formula,
    InlineString,
    Text,
    Phonetic,
    MergeCell,
    Dimension,
};

[[nodiscard]] inline SheetElement sheetElement(std::string_view local)
{
    switch (local.size()) {
    case 1:
        switch (local[0]) {
        case 'c':
            return SheetElement::Cell;
        case 'v':
            return SheetElement::Value;
        case 'f':
            return SheetElement::Formula;
        case 't':
            return SheetElement::Text;
        default:
            return SheetElement::Other;
        }
    case 2:
        return local == "is" ? SheetElement::InlineString : SheetElement::Other;
    case 3:
        return local == "row"   ? SheetElement::Row
               : local == "rPh" ? SheetElement::Phonetic
                                : SheetElement::Other;
    case 9:
        return local == "sheetData"   ? SheetElement::SheetData
               : local == "mergeCell" ? SheetElement::MergeCell
               : local == "dimension" ? SheetElement::Dimension
                                      : SheetElement::Other;
    default:
        return SheetElement::Other;
    }
}

// Receives the SpreadsheetML elements of one worksheet part in document order. A cell is
// kept when it has a value, a formula or a style other than 0; those cells make up the used
// bounds. The merged areas (<mergeCell ref="A1:B2"/>) are kept beside them, and the area
// the sheet declares (<dimension>) is handed on to whoever reads the rows as they come.
// Cells and rows without an r attribute follow the one before (the first in column or row
// 1). Throws FileError naming the part and cell for a value that does not fit its type.
class SheetBuilder {
public:
    SheetBuilder(const std::string& part, const SheetContext& context, SheetContent& content);

    // True when the next start of `element` reads attributes (a row or cell in its place).
    [[nodiscard]] bool wantsAttributes(SheetElement element) const
    {
        switch (element) {
        case SheetElement::Cell:
            return m_inRow && !m_inCell;
        case SheetElement::Row:
            return m_inSheetData && !m_inCell;
        case SheetElement::MergeCell:
        case SheetElement::Dimension:
            return !m_inSheetData;
        default:
            return false;
        }
    }
    // `attributes.get(name)` gives the decoded value of an attribute without namespace, or none.
    template <typename Attributes> void start(SheetElement element, const Attributes& attributes)
    {
        if (m_inCell)
            startInCell(element);
        else if (m_inRow && element == SheetElement::Cell)
            startCell(attributes.get("r"), attributes.get("t"), attributes.get("s"));
        else if (m_inSheetData && element == SheetElement::Row)
            startRow(attributes.get("r"));
        else if (element == SheetElement::SheetData)
            m_inSheetData = true;
        else if (element == SheetElement::MergeCell && !m_inSheetData)
            addMergedArea(attributes.get("ref"));
        else if (element == SheetElement::Dimension && !m_inSheetData)
            declareArea(attributes.get("ref"));
    }
    void end(SheetElement element);
    // A whole cell at once, as its start with these attributes, an <f> when `formula`, a
    // <v> holding `value` when there is one, and its end would give it.
    void plainCell(std::optional<std::string_view> r, std::optional<std::string_view> type,
                   std::optional<std::string_view> style, bool formula, std::optional<std::string_view> value)
    {
        startCell(r, type, style);
        m_hasFormula = formula;
        m_hasValue = value.has_value();
        // The value is read where it stands: the usual cell's value needs no copy.
        endCell(value.value_or(std::string_view()));
    }

    // Text is kept only inside <v> and the <t> of an inline string; readers may skip the rest.
    [[nodiscard]] bool capturing() const { return m_capture; }
    void characters(std::string_view text)
    {
        if (m_capture)
            m_text += text;
    }

    // Ends the part: builds the row index of the store.
    void finish();

private:
    [[noreturn]] void fail(const std::string& what) const;
    void startRow(std::optional<std::string_view> r);
    void startCell(std::optional<std::string_view> r, std::optional<std::string_view> type,
                   std::optional<std::string_view> style);
    void startInCell(SheetElement element);
    void addMergedArea(std::optional<std::string_view> ref);
    // <dimension ref="A1:L100"/>: the area the sheet says it uses, which readers of the rows
    // as they come may go by until the sheet's own bounds are known.
    void declareArea(std::optional<std::string_view> ref);
    // Ends the cell whose value's text is `value` (the text gathered, unless given).
    void endCell(std::string_view value);
    void endCell() { endCell(m_text); }
    void setValue(StoredCell& cell, std::string_view text);
    void setNumber(StoredCell& cell, std::string_view text);

    // The t attribute of a cell (ECMA-376-1, 18.18.11 ST_CellType).
    enum class CellType : uint8_t { Number, Shared, FormulaString, Inline, Bool, Error, Date };
    [[nodiscard]] static std::optional<CellType> cellType(std::string_view text);

    const std::string& m_part;
    const SheetContext& m_context;
    SheetContent& m_content;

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

} // namespace sw::xlsx::detail
