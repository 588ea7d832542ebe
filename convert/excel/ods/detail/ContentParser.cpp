#include "convert/excel/ods/detail/ContentParser.h"

#include "convert/excel/Cell.h"
#include "convert/excel/Range.h"
#include "convert/excel/common/ReadAhead.h"
#include "convert/excel/common/ResolvingXmlScanner.h"
#include "convert/excel/common/XmlStream.h"
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/ods/detail/CellFormats.h"
#include "convert/excel/ods/detail/Namespaces.h"
#include "convert/excel/ods/detail/StyleSheet.h"
#include "convert/excel/ods/detail/Values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace sw::ods::detail {
namespace {

using excel::common::ByteSource;
using excel::common::bytesStartWith;
using excel::common::FileError;
using excel::common::isXmlBlank;
using excel::common::XmlAttribute;
using excel::common::XmlAttributes;
using excel::common::XmlName;

constexpr const char* kContentPart = "content.xml";
// Spaces that text:s elements may add in all: far beyond any real workbook, and small
// enough that a few bytes of XML cannot ask for gigabytes.
constexpr uint64_t kMaxRepeatedSpaces = uint64_t{64} << 20;
// Merged areas the tables of a workbook may hold in all. A spanned cell written once is one
// area, but one repeated across columns and rows is an area per repeat: this is far beyond
// any real workbook (64 MiB of areas), and small enough that a few bytes of XML cannot ask
// for gigabytes.
constexpr uint64_t kMaxMergedAreas = uint64_t{1} << 22;
// Row and column numbers are counted no further than this, so repeats cannot overflow.
constexpr int64_t kCountLimit = int64_t{1} << 40;
// Pieces a repeated cell is cut into where the default styles of its columns differ: real
// sheets need a few; past this the rest of the repeat shows its stored text.
constexpr int kMaxStyleSegments = 32;

using excel::common::attribute;

// The namespaces of the attributes a cell is read by, as views: compared once per attribute.
constexpr std::string_view kOffice = kOfficeNs;
constexpr std::string_view kTable = kTableNs;
constexpr std::string_view kCalcExt = kCalcExtNs;

// True when `text` is `literal`, compared without a call to memcmp.
template <size_t N> bool is(std::string_view text, const char (&literal)[N])
{
    return excel::common::sameXmlName(text, std::string_view(literal, N - 1));
}

// The attributes of a cell's start tag that reading it depends on, as written (decoded).
struct CellTag {
    std::optional<std::string_view> valueType;    // office:value-type
    std::optional<std::string_view> calcextType;  // calcext:value-type
    std::optional<std::string_view> value;        // office:value
    std::optional<std::string_view> dateValue;    // office:date-value
    std::optional<std::string_view> timeValue;    // office:time-value
    std::optional<std::string_view> booleanValue; // office:boolean-value
    std::optional<std::string_view> stringValue;  // office:string-value
    std::optional<std::string_view> style;        // table:style-name
    std::optional<std::string_view> repeat;       // table:number-columns-repeated
    std::optional<std::string_view> columnsSpanned;
    std::optional<std::string_view> rowsSpanned;

    // The slot of attribute `local` of the office, table or calcext namespace; null for one
    // a cell is not read by.
    std::optional<std::string_view>* officeSlot(std::string_view local)
    {
        return is(local, "value-type")      ? &valueType
               : is(local, "value")         ? &value
               : is(local, "date-value")    ? &dateValue
               : is(local, "time-value")    ? &timeValue
               : is(local, "boolean-value") ? &booleanValue
               : is(local, "string-value")  ? &stringValue
                                            : nullptr;
    }
    std::optional<std::string_view>* tableSlot(std::string_view local)
    {
        return is(local, "style-name")                ? &style
               : is(local, "number-columns-repeated") ? &repeat
               : is(local, "number-columns-spanned")  ? &columnsSpanned
               : is(local, "number-rows-spanned")     ? &rowsSpanned
                                                      : nullptr;
    }
    std::optional<std::string_view>* calcextSlot(std::string_view local)
    {
        return is(local, "value-type") ? &calcextType : nullptr;
    }
    // The values read after the start tag, at the cell's end.
    std::array<std::optional<std::string_view>*, 7> valueSlots()
    {
        return {&valueType, &calcextType, &value, &dateValue, &timeValue, &booleanValue, &stringValue};
    }
};

// The cell being read: its tag's attributes and what they say.
struct CellAttributes {
    int64_t repeat = 1;
    int64_t columnsSpanned = 1; // table:number-columns-spanned of a table:table-cell
    int64_t rowsSpanned = 1;    // table:number-rows-spanned
    // The tag's values: views into the scanner's buffer for a cell it took whole (alive
    // until the cell's end), else into `values`.
    CellTag tag;
    std::string values;             // copies of the tag's values, reused cell after cell
    std::optional<uint32_t> format; // the code index of its own table:style-name
};

// Columns whose cells without a style of their own show numbers by one code
// (table:default-cell-style-name of table:table-column).
struct ColumnFormat {
    int64_t first;
    int64_t count;
    uint32_t format;
};

// What a cell element of a row is: a cell of its own, or one a merged area covers.
enum class CellElement { Cell, Covered };

// The value of an attribute looked up in a list, none when absent.
std::optional<std::string_view> present(const char* value)
{
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

class ContentHandler final : public excel::common::ResolvingXmlHandler {
public:
    // `styles` is null when only the body kind is wanted.
    ContentHandler(StringPool& texts, const excel::TextRenderer& renderer, StyleSheet* styles,
                   CellFormats* formats)
        : m_texts(texts), m_renderer(renderer), m_styles(styles), m_formats(formats)
    {
    }

    void startElement(const XmlName& name, XmlAttributes attributes) override
    {
        ++m_depth;
        if (m_stylesDepth != 0) {
            m_styles->startElement(name, m_styleAttributes.build(attributes));
        } else if (m_cellDepth != 0) {
            startInCell(name, attributes);
        } else if (m_table) {
            if (name.is(kTableNs, "table-row"))
                startRow(attributes);
            else if (name.is(kTableNs, "table-cell"))
                startCell(keptValues(cellTagOf(attributes)), CellElement::Cell);
            else if (name.is(kTableNs, "covered-table-cell"))
                startCell(keptValues(cellTagOf(attributes)), CellElement::Covered);
            else if (name.is(kTableNs, "table-column"))
                startColumn(attributes);
        } else if (m_depth == 2 && m_styles && name.is(kOfficeNs, "automatic-styles")) {
            m_stylesDepth = m_depth;
            m_styles->beginContainer(StyleOrigin::ContentAutomatic);
        } else if (m_bodyDepth != 0 && m_depth == m_bodyDepth + 1 && m_content.body == BodyKind::NoBody) {
            m_content.body =
                name.is(kOfficeNs, "spreadsheet") ? BodyKind::Spreadsheet : BodyKind::OtherDocument;
            m_spreadsheetDepth = m_content.body == BodyKind::Spreadsheet ? m_depth : 0;
        } else if (m_spreadsheetDepth != 0 && m_depth == m_spreadsheetDepth + 1 &&
                   name.is(kTableNs, "table")) {
            startTable(attributes);
        } else if (m_depth == 2 && name.is(kOfficeNs, "body")) {
            m_bodyDepth = m_depth;
        }
    }

    void endElement(const XmlName& name) override
    {
        if (m_stylesDepth != 0) {
            if (m_depth == m_stylesDepth)
                m_stylesDepth = 0;
            else
                m_styles->endElement(name);
        } else if (m_cellDepth != 0) {
            if (m_depth == m_skipDepth)
                m_skipDepth = 0;
            else if (m_depth == m_paragraphDepth)
                m_paragraphDepth = 0;
            else if (m_depth == m_cellDepth)
                endCell();
        } else if (m_table && m_depth == m_rowDepth) {
            endRow();
        } else if (m_table && m_depth == m_tableDepth) {
            m_table = nullptr;
        } else if (m_depth == m_spreadsheetDepth && name.is(kOfficeNs, "spreadsheet")) {
            m_spreadsheetDepth = 0;
        }
        --m_depth;
    }

    void characters(std::string_view text) override
    {
        if (m_stylesDepth != 0)
            m_styles->characters(text);
        if (m_paragraphDepth == 0 || m_skipDepth != 0)
            return;
        // White space in paragraphs collapses as in HTML (OpenDocument v1.2 part 1, 6.1.2):
        // tabs and line ends are spaces, a run of spaces is one, and spaces at the start and
        // end of a paragraph are dropped. text:s, text:tab and text:line-break write the
        // spaces, tabs and line breaks that count.
        for (size_t at = 0; at < text.size();) {
            if (isXmlBlank(text[at])) {
                m_pendingSpace = m_paragraphHasText;
                ++at;
                continue;
            }
            size_t end = at + 1;
            while (end < text.size() && !isXmlBlank(text[end]))
                ++end;
            putPendingSpace();
            m_text.append(text.data() + at, end - at);
            m_paragraphHasText = true;
            at = end;
        }
    }

    [[nodiscard]] bool done() const override { return !m_styles && m_content.body != BodyKind::NoBody; }

    Content take() { return std::move(m_content); }

    // True where the start of a cell element would start a cell: in a table, outside cells.
    [[nodiscard]] bool readsCells() const { return m_table && m_cellDepth == 0 && m_stylesDepth == 0; }
    // The start of a cell element whose tag the scanner read itself (where readsCells()); the
    // views of `tag` stay valid until the cell's end.
    void startCellTag(const CellTag& tag, CellElement element)
    {
        ++m_depth;
        startCell(tag, element);
    }

private:
    [[nodiscard]] std::string where() const
    {
        return "table \"" + m_table->name + "\" cell " +
               excel::columnName(static_cast<int32_t>(std::min<int64_t>(m_column, excel::kMaxColumns))) +
               std::to_string(std::min<int64_t>(m_row, excel::kMaxRows));
    }

    // A positive integer such as table:number-rows-repeated, at most kCountLimit; 1 when absent,
    // none when it is no positive whole number.
    static std::optional<int64_t> readRepeat(std::optional<std::string_view> text)
    {
        if (!text)
            return 1;
        const std::string_view view = *text;
        uint64_t count = 0;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), count);
        if (end != view.data() + view.size() || view.empty() ||
            (error != std::errc() && error != std::errc::result_out_of_range) ||
            (error == std::errc() && count == 0))
            return std::nullopt;
        if (error == std::errc::result_out_of_range || count > static_cast<uint64_t>(kCountLimit))
            return kCountLimit;
        return static_cast<int64_t>(count);
    }

    // The same, with an error naming the table for a count that is no positive whole number.
    int64_t repeatCount(XmlAttributes attributes, std::string_view local, const char* what)
    {
        return repeatCount(present(attribute(attributes, kTableNs, local)), local, what);
    }

    // The same for the value `text` of table:`local`, none when absent.
    int64_t repeatCount(std::optional<std::string_view> text, std::string_view local, const char* what)
    {
        if (const auto count = readRepeat(text))
            return *count;
        throw FileError("table \"" + m_table->name + "\" has a " + what +
                        " whose table:" + std::string(local) + " is \"" + std::string(*text) +
                        "\", not a positive whole number");
    }

    void startTable(XmlAttributes attributes)
    {
        const char* name = attribute(attributes, kTableNs, "name");
        m_content.tables.push_back(
            {name ? std::string(name) : "Sheet" + std::to_string(m_content.tables.size() + 1),
             CellRuns(),
             {}});
        m_table = &m_content.tables.back();
        m_tableDepth = m_depth;
        m_row = 1;
        m_columnFormats.clear();
        m_nextColumn = 1;
    }

    // The code index of cells that name cell style `name`; of cells without one when null.
    uint32_t formatOfStyle(std::optional<std::string_view> name)
    {
        return name ? m_styles->codeOfCellStyle(*name) : m_styles->codeOfDefaultStyle();
    }

    void startColumn(XmlAttributes attributes)
    {
        // Columns only lend their default styles: a damaged count is taken as one column.
        const int64_t count =
            readRepeat(present(attribute(attributes, kTableNs, "number-columns-repeated"))).value_or(1);
        if (m_styles && m_nextColumn <= excel::kMaxColumns) {
            const uint32_t format =
                formatOfStyle(present(attribute(attributes, kTableNs, "default-cell-style-name")));
            if (!m_columnFormats.empty() && m_columnFormats.back().format == format)
                m_columnFormats.back().count += count; // one run per change of format
            else
                m_columnFormats.push_back({m_nextColumn, count, format});
        }
        m_nextColumn = std::min(m_nextColumn + count, kCountLimit);
    }

    void startRow(XmlAttributes attributes)
    {
        m_rowRepeat = repeatCount(attributes, "number-rows-repeated", "row");
        m_rowDepth = m_depth;
        m_column = 1;
        m_rowFormat.reset();
        m_columnAt = 0;
        if (const char* style = attribute(attributes, kTableNs, "default-cell-style-name"); style && m_styles)
            m_rowFormat = formatOfStyle(style);
    }

    void endRow()
    {
        if (m_row <= excel::kMaxRows) {
            const int64_t rows = std::min<int64_t>(m_rowRepeat, excel::kMaxRows - m_row + 1);
            m_table->cells.endRows(static_cast<int32_t>(m_row), static_cast<int32_t>(rows));
        }
        m_row = std::min(m_row + m_rowRepeat, kCountLimit);
        m_rowDepth = 0;
    }

    // The attributes a cell is read by, in one pass over its tag's: a cell has many, and
    // looking each name up in the list would split every attribute name again for each.
    static CellTag cellTagOf(XmlAttributes attributes)
    {
        CellTag tag;
        for (const XmlAttribute& cellAttribute : attributes) {
            const XmlName& name = cellAttribute.name;
            std::optional<std::string_view>* slot = name.uri == kOffice    ? tag.officeSlot(name.local)
                                                    : name.uri == kTable   ? tag.tableSlot(name.local)
                                                    : name.uri == kCalcExt ? tag.calcextSlot(name.local)
                                                                           : nullptr;
            if (slot)
                *slot = cellAttribute.value;
        }
        return tag;
    }

    // `tag` with the values read at the cell's end copied into m_cell.values, for a tag whose
    // views end with its start tag.
    CellTag keptValues(CellTag tag)
    {
        std::string& values = m_cell.values;
        values.clear();
        const auto slots = tag.valueSlots();
        std::array<size_t, slots.size()> offsets{};
        for (size_t i = 0; i < slots.size(); ++i) {
            if (*slots[i]) {
                offsets[i] = values.size();
                values.append(**slots[i]);
            }
        }
        // `values` no longer grows: the copies' places are final.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (*slots[i])
                *slots[i] = std::string_view(values).substr(offsets[i], (*slots[i])->size());
        }
        return tag;
    }

    void startCell(const CellTag& tag, CellElement element)
    {
        m_cell.tag = tag;
        m_cell.format.reset();
        m_cell.repeat = repeatCount(tag.repeat, "number-columns-repeated", "cell");
        m_cell.columnsSpanned = 1;
        m_cell.rowsSpanned = 1;
        if (element == CellElement::Cell) {
            // The top-left cell of a merged area says its size; the cells it covers follow as
            // table:covered-table-cell (OpenDocument v1.2 part 1, 9.1). A span that is no
            // positive whole number merges nothing, as though it were absent.
            m_cell.columnsSpanned = readRepeat(tag.columnsSpanned).value_or(1);
            m_cell.rowsSpanned = readRepeat(tag.rowsSpanned).value_or(1);
        }
        if (tag.style && m_styles)
            m_cell.format = formatOfStyle(tag.style);
        m_cellDepth = m_depth;
        m_text.clear();
        m_paragraphs = 0;
    }

    void startInCell(const XmlName& name, XmlAttributes attributes)
    {
        if (m_skipDepth != 0)
            return;
        if (m_paragraphDepth == 0) {
            // Only the cell's own paragraphs make its text; annotations, shapes and tables
            // inside the cell are skipped whole.
            if (m_depth == m_cellDepth + 1 && (name.is(kTextNs, "p") || name.is(kTextNs, "h"))) {
                if (m_paragraphs++ > 0)
                    m_text += '\n';
                m_paragraphDepth = m_depth;
                m_paragraphHasText = false;
                m_pendingSpace = false;
            } else {
                m_skipDepth = m_depth;
            }
            return;
        }
        if (name.is(kTextNs, "s")) {
            putSpaces(attributes);
        } else if (name.is(kTextNs, "tab")) {
            putElementText("\t");
        } else if (name.is(kTextNs, "line-break")) {
            putElementText("\n");
        } else if (name.is(kTextNs, "note") || name.is(kTextNs, "ruby-text") ||
                   name.is(kOfficeNs, "annotation") || name.uri == kDrawNs) {
            // Not part of the paragraph's text (OpenDocument v1.2 part 1, 6.1.1).
            m_skipDepth = m_depth;
        }
        // Spans, links and other inline elements: their text is the paragraph's.
    }

    void putPendingSpace()
    {
        if (m_pendingSpace)
            m_text += ' ';
        m_pendingSpace = false;
    }

    void putElementText(std::string_view text)
    {
        putPendingSpace();
        m_text += text;
        m_paragraphHasText = true;
    }

    void putSpaces(XmlAttributes attributes)
    {
        uint64_t count = 1;
        if (const char* text = attribute(attributes, kTextNs, "c")) {
            const std::string_view view(text);
            const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), count);
            if (error == std::errc::result_out_of_range)
                count = kMaxRepeatedSpaces + 1;
            else if (error != std::errc() || end != view.data() + view.size() || count == 0)
                throw FileError(where() + " has a text:s whose text:c is \"" + std::string(view) +
                                "\", not a positive whole number");
        }
        m_spaces += count;
        if (m_spaces > kMaxRepeatedSpaces)
            throw FileError(where() + " asks for more repeated spaces (text:s) than a workbook holds");
        putPendingSpace();
        m_text.append(static_cast<size_t>(count), ' ');
        m_paragraphHasText = true;
    }

    [[noreturn]] void badValue(const char* attributeName, std::optional<std::string_view> value) const
    {
        throw FileError(where() + " has office:value-type \"" +
                        std::string(m_cell.tag.valueType.value_or("")) +
                        "\" but its office:" + attributeName +
                        (value ? " \"" + std::string(*value) + "\" does not fit it" : " is missing"));
    }

    // The typed value of the cell just read; false when it has no content.
    bool readValue(StoredCell& cell)
    {
        const CellTag& tag = m_cell.tag;
        const std::string_view type = tag.valueType.value_or(std::string_view());
        if (tag.calcextType == "error") {
            cell.kind = CellKind::Error;
        } else if (type == "float" || type == "percentage" || type == "currency") {
            const auto number = tag.value ? parseNumber(*tag.value) : std::nullopt;
            if (!number)
                badValue("value", tag.value);
            cell.kind = CellKind::Number;
            cell.number = *number;
        } else if (type == "date") {
            const auto serial = tag.dateValue ? parseDate(*tag.dateValue) : std::nullopt;
            if (!serial)
                badValue("date-value", tag.dateValue);
            cell.kind = CellKind::Number;
            cell.number = *serial;
            cell.meaning = *serial == std::floor(*serial) ? NumberMeaning::Date : NumberMeaning::DateTime;
        } else if (type == "time") {
            const auto days = tag.timeValue ? parseDuration(*tag.timeValue) : std::nullopt;
            if (!days)
                badValue("time-value", tag.timeValue);
            cell.kind = CellKind::Number;
            cell.number = *days;
            cell.meaning = NumberMeaning::Duration;
        } else if (type == "boolean") {
            const auto value = tag.booleanValue ? parseBoolean(*tag.booleanValue) : std::nullopt;
            if (!value)
                badValue("boolean-value", tag.booleanValue);
            cell.kind = CellKind::Bool;
            cell.number = *value ? 1 : 0;
        } else if (type == "string") {
            cell.kind = CellKind::Text;
        } else if (m_paragraphs > 0 && !m_text.empty()) {
            cell.kind = CellKind::Text; // text without a value type, as some writers leave it
        } else {
            return false;
        }
        return true;
    }

    void endCell()
    {
        StoredCell cell;
        if (readValue(cell)) {
            if (m_row + m_rowRepeat - 1 > excel::kMaxRows ||
                m_column + m_cell.repeat - 1 > excel::kMaxColumns)
                throw FileError("table \"" + m_table->name + "\" has content past the last row or column a " +
                                "worksheet holds (row " + std::to_string(excel::kMaxRows) + ", column " +
                                std::to_string(excel::kMaxColumns) + ")");
            storeTexts(cell);
            addCells(cell);
        }
        addMergedAreas();
        m_column = std::min(m_column + m_cell.repeat, kCountLimit);
        m_cellDepth = 0;
        m_paragraphDepth = 0;
        m_skipDepth = 0;
    }

    // Adds the merged areas the cell just read begins, one per repeat of the cell and of its
    // row; a cell without a span adds nothing, however long its repeat. The format allows no
    // repeat of a merged cell: where a file has one anyway, each copy's area begins where the
    // one before it ends, so the areas do not overlap, as a sheet's merged areas never do.
    // Areas are clipped to the sheet; one that begins past its last row or column, or that
    // clipping leaves a single cell, merges nothing.
    void addMergedAreas()
    {
        const int64_t width = m_cell.columnsSpanned;
        const int64_t height = m_cell.rowsSpanned;
        if ((width == 1 && height == 1) || m_row > excel::kMaxRows || m_column > excel::kMaxColumns)
            return;
        // The copies that begin inside the sheet, across and down.
        const int64_t across = std::min(m_cell.repeat, (excel::kMaxColumns - m_column) / width + 1);
        const int64_t down = std::min(m_rowRepeat, (excel::kMaxRows - m_row) / height + 1);
        m_mergedAreas += static_cast<uint64_t>(across) * static_cast<uint64_t>(down);
        if (m_mergedAreas > kMaxMergedAreas)
            throw FileError(where() + " asks for more merged areas (table:number-columns-spanned and "
                                      "table:number-rows-spanned) than a workbook holds");
        for (int64_t rowCopy = 0; rowCopy < down; ++rowCopy) {
            const int64_t top = m_row + rowCopy * height;
            const int64_t bottom = std::min<int64_t>(top + height - 1, excel::kMaxRows);
            for (int64_t columnCopy = 0; columnCopy < across; ++columnCopy) {
                const int64_t left = m_column + columnCopy * width;
                const int64_t right = std::min<int64_t>(left + width - 1, excel::kMaxColumns);
                if (bottom > top || right > left)
                    m_table->merged.push_back({static_cast<int32_t>(top), static_cast<int32_t>(left),
                                               static_cast<int32_t>(bottom), static_cast<int32_t>(right)});
            }
        }
    }

    // The code index of the cells of column `column` on that have no style of their own, and
    // the first column past them with another: the column's default cell style, else the
    // default style of the document. Cells of a row come in column order.
    std::pair<uint32_t, int64_t> columnFormat(int64_t column)
    {
        while (m_columnAt < m_columnFormats.size() &&
               m_columnFormats[m_columnAt].first + m_columnFormats[m_columnAt].count <= column)
            ++m_columnAt;
        if (m_columnAt == m_columnFormats.size())
            return {m_styles->codeOfDefaultStyle(), kCountLimit};
        const ColumnFormat& run = m_columnFormats[m_columnAt];
        return {run.format, run.first + run.count};
    }

    // Stores the cell just read with the number format of its style: the cell's own
    // table:style-name, else its row's table:default-cell-style-name, else its column's.
    void addCells(StoredCell& cell)
    {
        const bool formatted = m_styles && (cell.kind == CellKind::Number || cell.kind == CellKind::Bool);
        const std::optional<uint32_t> own = m_cell.format ? m_cell.format : m_rowFormat;
        if (!formatted || own) {
            cell.format = formatted ? *own : 0;
            m_table->cells.addCells(static_cast<int32_t>(m_column), static_cast<int32_t>(m_cell.repeat),
                                    cell);
            return;
        }
        const int64_t end = m_column + m_cell.repeat;
        int segments = 0;
        for (int64_t at = m_column; at < end;) {
            auto [format, until] = columnFormat(at);
            until = std::min(until, end);
            if (++segments == kMaxStyleSegments) {
                format = 0;
                until = end;
            }
            cell.format = format;
            m_table->cells.addCells(static_cast<int32_t>(at), static_cast<int32_t>(until - at), cell);
            at = until;
        }
    }

    // True when the number or boolean cell just read will show its value rendered through the
    // code of its style (CellFormats::text), so that its stored text is never read: most cells
    // of a styled column. Cells whose format is cut by the columns they repeat over keep it.
    bool showsRendered(const StoredCell& cell)
    {
        const std::optional<uint32_t> own = m_cell.format ? m_cell.format : m_rowFormat;
        if (!m_formats || !m_styles || !own)
            return false;
        StoredCell stored = cell;
        stored.format = *own;
        return m_formats->rendersValue(stored);
    }

    // The text id of cells whose text is never read: an empty string, stored once.
    uint32_t unusedText()
    {
        if (!m_unusedText)
            m_unusedText = m_texts.add({});
        return *m_unusedText;
    }

    // The displayed text is the cell's paragraphs; a cell without any shows its value as
    // the renderer writes it.
    void storeTexts(StoredCell& cell)
    {
        const bool hasText = m_paragraphs > 0;
        if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
            const std::optional<std::string_view>& stringValue = m_cell.tag.stringValue;
            const std::string_view value = stringValue && cell.kind == CellKind::Text ? *stringValue : m_text;
            cell.value = m_texts.add(value);
            cell.text = hasText && m_text != value ? m_texts.add(m_text) : cell.value;
            if (!hasText && cell.kind == CellKind::Error && stringValue)
                cell.value = cell.text = m_texts.add(*stringValue);
            return;
        }
        if (showsRendered(cell)) {
            cell.text = unusedText();
            return;
        }
        if (hasText) {
            cell.text = m_texts.add(m_text);
            return;
        }
        const excel::CellValue value =
            cell.kind == CellKind::Bool ? excel::CellValue(cell.number != 0) : excel::CellValue(cell.number);
        cell.text =
            m_texts.add(m_renderer.render(value, formatCodeOf(cell.meaning), excel::DateSystem::Date1900));
    }

    StringPool& m_texts;
    const excel::TextRenderer& m_renderer;
    StyleSheet* m_styles;
    CellFormats* m_formats; // null when only the body kind is wanted
    std::optional<uint32_t> m_unusedText;
    Content m_content;
    int m_depth = 0;
    int m_stylesDepth = 0; // depth of content.xml's office:automatic-styles while inside it
    int m_bodyDepth = 0;
    int m_spreadsheetDepth = 0;
    Table* m_table = nullptr;
    int m_tableDepth = 0;
    int m_rowDepth = 0;
    int64_t m_row = 1;
    int64_t m_rowRepeat = 1;
    int64_t m_column = 1;
    std::vector<ColumnFormat> m_columnFormats; // of the table being read, in column order
    int64_t m_nextColumn = 1;                  // the column the next table:table-column describes
    size_t m_columnAt = 0;                     // the run of the row's last cell
    std::optional<uint32_t> m_rowFormat;       // the row's default cell style's
    CellAttributes m_cell;
    int m_cellDepth = 0;      // depth of the cell being read, 0 outside cells
    int m_paragraphDepth = 0; // depth of the paragraph being read, 0 outside paragraphs
    int m_skipDepth = 0;      // depth of an element whose content is skipped, 0 when none
    int m_paragraphs = 0;
    bool m_paragraphHasText = false;
    bool m_pendingSpace = false;
    uint64_t m_spaces = 0;
    uint64_t m_mergedAreas = 0; // of all tables read so far
    std::string m_text;
    excel::common::ExpatAttributeList m_styleAttributes; // for m_styles
};

// The namespaces a cell's tag is read by, as the scanner keeps them.
enum NamespaceKind : uint8_t { kOtherKind, kOfficeKind, kTableKind, kTextKind, kCalcExtKind };

// Bytes of the names of the usual cell form: ASCII letters, digits, '_', '-', '.' and ':'.
constexpr std::array<bool, 256> kAsciiNameChar = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
                                        c == ':';
    return table;
}();

// Bytes of the attribute values of the usual cell form: printable ASCII without markup,
// references or quotes.
constexpr std::array<bool, 256> kPlainValue = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7f; ++c)
        table[static_cast<size_t>(c)] = c != '<' && c != '&' && c != '"' && c != '\'';
    return table;
}();

// The five predefined entities, as a cell's text holds them: "&amp;" and the like.
constexpr std::pair<std::string_view, char> kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// Reads content.xml for a ContentHandler. Nearly every cell of a table has one form: a
// table:table-cell tag of plain attributes, and either nothing or one text:p of plain text;
// such a cell is taken whole, and every other form, and every fault, left to the general path.
class ContentScanner final : public excel::common::ResolvingXmlScanner {
public:
    ContentScanner(ByteSource& source, const std::string& part, ContentHandler& handler)
        : ResolvingXmlScanner(source, part, handler), m_handler(handler)
    {
    }

private:
    // A cell holds at most this many attributes to be taken whole.
    static constexpr size_t kMaxAttributes = 12;

    // An attribute of the tag so far, for the duplicate check; left uninitialised until set.
    struct TagAttribute {
        const char* local; // its name without prefix
        size_t localSize;
        const Binding* ns; // null when without prefix
    };

    [[nodiscard]] uint8_t namespaceKind(std::string_view uri) const override
    {
        return uri == kOffice    ? kOfficeKind
               : uri == kTable   ? kTableKind
               : uri == kTextNs  ? kTextKind
               : uri == kCalcExt ? kCalcExtKind
                                 : kOtherKind;
    }

    // The qualified name at `p` of ASCII name bytes and at most one colon, split at it; the end
    // of it, or null when it is of another form or the buffer ends inside it.
    const char* qualifiedName(const char* p, const char* end, std::string_view& name,
                              std::string_view& prefix, std::string_view& local) const
    {
        const char* const start = p;
        const char* colon = nullptr;
        while (kAsciiNameChar[static_cast<unsigned char>(*p)]) { // stops at the null past the end
            if (*p == ':') {
                if (colon)
                    return nullptr;
                colon = p;
            }
            ++p;
        }
        if (p == end || p == start ||
            !((*start >= 'a' && *start <= 'z') || (*start >= 'A' && *start <= 'Z') || *start == '_'))
            return nullptr;
        name = {start, static_cast<size_t>(p - start)};
        if (!colon) {
            prefix = {};
            local = name;
        } else {
            prefix = {start, static_cast<size_t>(colon - start)};
            local = {colon + 1, static_cast<size_t>(p - colon - 1)};
            if (prefix.empty() || local.empty())
                return nullptr;
        }
        return p;
    }

    // The end of "</name>" at `p`, or null when something else is there.
    static const char* endTagOf(const char* p, const char* end, std::string_view name)
    {
        if (end - p < static_cast<ptrdiff_t>(name.size() + 3) || p[0] != '<' || p[1] != '/' ||
            !excel::common::sameXmlName({p + 2, name.size()}, name) || p[2 + name.size()] != '>')
            return nullptr;
        return p + name.size() + 3;
    }

    // Where the paragraph text starting at `p` ends (the '<' after it), for text of plain
    // ASCII, UTF-8 and the predefined entities, setting `references` when it holds entities;
    // null for text of any other form, or when the buffer ends inside it.
    static const char* plainTextEnd(const char* p, const char* end, bool& references)
    {
        for (;;) {
            const auto c = static_cast<unsigned char>(*p);
            if (excel::common::kPlainXmlText[c]) { // not the null past the end
                ++p;
            } else if (c == '<') {
                return p;
            } else if (c == '&') {
                const auto entity =
                    std::find_if(std::begin(kEntities), std::end(kEntities),
                                 [&](const auto& e) { return bytesStartWith(p, end, e.first); });
                if (entity == std::end(kEntities))
                    return nullptr;
                references = true;
                p += entity->first.size();
            } else if (c >= 0x80) {
                const char* next = utf8SequenceEnd(p, end);
                if (next == nullptr || next == p)
                    return nullptr;
                p = next;
            } else {
                return nullptr; // a byte the general path reads, or the end of the buffer
            }
        }
    }

    bool fastElement() override
    {
        if (!m_handler.readsCells())
            return false;
        const char* p = position() + 1;
        const char* const end = bufferEnd();
        std::string_view cellName;
        std::string_view prefix;
        std::string_view local;
        p = qualifiedName(p, end, cellName, prefix, local);
        if (!p || prefix.empty())
            return false;
        CellElement element = CellElement::Cell;
        if (is(local, "covered-table-cell"))
            element = CellElement::Covered;
        else if (!is(local, "table-cell"))
            return false;
        const Binding* cellNs = boundTo(prefix);
        if (!cellNs || cellNs->kind != kTableKind)
            return false;

        CellTag tag;
        TagAttribute seen[kMaxAttributes];
        size_t count = 0;
        while (*p == ' ') { // the null past the end is no blank
            do
                ++p;
            while (*p == ' ');
            if (p == end || *p == '>' || *p == '/')
                break;
            std::string_view name;
            std::string_view attributePrefix;
            std::string_view attributeLocal;
            p = qualifiedName(p, end, name, attributePrefix, attributeLocal);
            if (!p || end - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\'') ||
                count == kMaxAttributes || is(attributePrefix, "xmlns") || is(name, "xmlns"))
                return false;
            TagAttribute attribute{attributeLocal.data(), attributeLocal.size(), nullptr};
            const char quote = p[1];
            const char* const value = p + 2;
            p = value;
            while (kPlainValue[static_cast<unsigned char>(*p)]) // stops at the null past the end
                ++p;
            if (p == end || *p != quote)
                return false;
            if (!attributePrefix.empty()) {
                attribute.ns = boundTo(attributePrefix);
                if (!attribute.ns)
                    return false;
            }
            for (size_t i = 0; i < count; ++i) {
                // One name twice, or one local name in one namespace through two prefixes.
                const TagAttribute& other = seen[i];
                if (excel::common::sameXmlName({other.local, other.localSize}, attributeLocal) &&
                    (other.ns == attribute.ns ||
                     (attribute.ns && other.ns && other.ns->uri == attribute.ns->uri)))
                    return false; // a duplicate: the general path reports it
            }
            seen[count++] = attribute;
            if (attribute.ns) {
                const uint8_t kind = attribute.ns->kind;
                std::optional<std::string_view>* slot = kind == kOfficeKind  ? tag.officeSlot(attributeLocal)
                                                        : kind == kTableKind ? tag.tableSlot(attributeLocal)
                                                        : kind == kCalcExtKind
                                                            ? tag.calcextSlot(attributeLocal)
                                                            : nullptr;
                if (slot)
                    *slot = std::string_view(value, static_cast<size_t>(p - value));
            }
            ++p;
        }
        if (end - p < 2)
            return false;
        bool empty = false;
        if (p[0] == '/' && p[1] == '>') {
            p += 2;
            empty = true;
        } else if (p[0] == '>') {
            ++p;
        } else {
            return false;
        }

        // Nothing, or one paragraph without attributes, then the cell's end tag.
        std::string_view paragraphName;
        const char* text = nullptr;
        const char* textEnd = nullptr;
        bool references = false;
        if (!empty) {
            if (const char* after = endTagOf(p, end, cellName)) {
                p = after;
            } else {
                if (end - p < 2 || p[0] != '<')
                    return false;
                std::string_view paragraphPrefix;
                std::string_view paragraphLocal;
                p = qualifiedName(p + 1, end, paragraphName, paragraphPrefix, paragraphLocal);
                if (!p || *p != '>' || !is(paragraphLocal, "p") || paragraphPrefix.empty())
                    return false;
                const Binding* paragraphNs = boundTo(paragraphPrefix);
                if (!paragraphNs || paragraphNs->kind != kTextKind)
                    return false;
                text = p + 1;
                textEnd = plainTextEnd(text, end, references);
                if (!textEnd)
                    return false;
                p = endTagOf(textEnd, end, paragraphName);
                if (p)
                    p = endTagOf(p, end, cellName);
                if (!p)
                    return false;
            }
        }

        // The same events as the general path's, the cell's start digested.
        advanceTo(p);
        m_handler.startCellTag(tag, element);
        if (text) {
            const XmlName paragraph{kTextNs, "p"};
            m_handler.startElement(paragraph, {});
            if (textEnd > text)
                m_handler.characters(references
                                         ? decodedText(text, textEnd)
                                         : std::string_view(text, static_cast<size_t>(textEnd - text)));
            m_handler.endElement(paragraph);
        }
        m_handler.endElement({kTableNs, local});
        stopWhenDone();
        return true;
    }

    // Text with its predefined entities replaced (plainTextEnd found them all well formed).
    std::string_view decodedText(const char* p, const char* end)
    {
        m_text.clear();
        while (p < end) {
            const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
            if (!amp) {
                m_text.append(p, end);
                break;
            }
            m_text.append(p, amp);
            const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities), [&](const auto& e) {
                return bytesStartWith(amp, end, e.first);
            });
            m_text += entity->second;
            p = amp + entity->first.size();
        }
        return m_text;
    }

    ContentHandler& m_handler;
    std::string m_text;
};

} // namespace

Content readContentXml(ByteSource& source, const std::string& part, StringPool& texts,
                       const excel::TextRenderer& renderer, StyleSheet& styles, CellFormats& formats,
                       ContentXml reader)
{
    ContentHandler handler(texts, renderer, &styles, &formats);
    if (reader == ContentXml::Expat) {
        excel::common::parseXmlWithExpat(source, part, handler);
        return handler.take();
    }
    ContentScanner(source, part, handler).read();
    return handler.take();
}

Content readContent(const excel::common::ZipPackage& package, StringPool& texts,
                    const excel::TextRenderer& renderer, StyleSheet& styles, CellFormats& formats)
{
    const std::string part = kContentPart;
    excel::common::ZipPackage::Reader reader(package, part);
    Content content;
    excel::common::readPossiblyAhead(reader, reader.declaredSize(), [&](ByteSource& bytes) {
        content = readContentXml(bytes, part, texts, renderer, styles, formats);
    });
    return content;
}

BodyKind readBodyKind(const excel::common::ZipPackage& package)
{
    class NoRenderer final : public excel::TextRenderer {
    public:
        [[nodiscard]] std::string render(const excel::CellValue&, std::string_view,
                                         excel::DateSystem) const override
        {
            return {};
        }
    };
    StringPool texts;
    const NoRenderer renderer;
    ContentHandler handler(texts, renderer, nullptr, nullptr);
    excel::common::parsePart(package, kContentPart, handler);
    return handler.take().body;
}

} // namespace sw::ods::detail
