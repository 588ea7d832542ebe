#include "convert/Excel1.h"

#include "convert/ColumnTypes.h"
#include "convert/Cores.h"
#include "convert/LinesAhead.h"
#include "convert/TableNameTemplate.h"
#include "convert/excel/ServerError.h"
#include "convert/excel/Worksheet.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>

namespace sw::convert {
namespace {

// 17179869184 as "17,179,869,184".
std::string withThousands(int64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Tells the progress that a row is done; stops the walk when it says so.
void rowDone(RunProgress* progress)
{
    if (progress != nullptr && !progress->rowDone())
        throw RunCancelled();
}

// Stops a pass that writes nothing when the progress says so.
void checkStop(RunProgress* progress)
{
    if (progress != nullptr && !progress->keepGoing())
        throw RunCancelled();
}

void checkAreaSize(const excel::Range& area, int64_t maxCells)
{
    const int64_t cells = int64_t{area.Rows().count()} * area.Columns().count();
    if (cells <= maxCells)
        return;
    throw AreaTooLargeError("Sheet \"" + area.Worksheet().name() + "\": the area " + area.address() +
                            " holds " + withThousands(cells) + " cells, more than the limit of " +
                            withThousands(maxCells) + ". Convert a block of it instead, or raise the limit.");
}

// An area that gives more fields than the dialect's tables take is refused before its first
// line: its columns, or its rows when read by columns.
void checkFieldCount(const excel::Range& area, ReadOrder order, const sql::Dialect& dialect)
{
    const bool byColumns = order == ReadOrder::Columns;
    const size_t fields = static_cast<size_t>(byColumns ? area.Rows().count() : area.Columns().count());
    if (dialect.maxColumns() == 0 || fields <= dialect.maxColumns())
        return;
    throw AreaTooLargeError(
        "Sheet \"" + area.Worksheet().name() + "\": the area " + area.address() + " has " +
        withThousands(static_cast<int64_t>(fields)) + (byColumns ? " rows" : " columns") + ", more than a " +
        std::string(sql::dialectName(dialect.id())) + " table takes (" +
        withThousands(static_cast<int64_t>(dialect.maxColumns())) +
        (byColumns ? " fields). Read it left to right, trim the area to its cells (--trim) or "
                     "convert a block of it."
                   : "). Trim the area to its cells (--trim) or convert a block of it."));
}

// A cell that holds nothing: no value, or a text of no characters.
bool isEmpty(const excel::Cell& cell)
{
    if (std::holds_alternative<std::monostate>(cell.value))
        return true;
    const auto* text = std::get_if<std::string>(&cell.value);
    return text != nullptr && text->empty();
}

// A cell holding a text of blanks only (space, tab, CR, LF), such as one cleared with the space bar.
bool isBlank(const excel::Cell& cell)
{
    const auto* text = std::get_if<std::string>(&cell.value);
    return text != nullptr && !text->empty() && sql::trimBlanks(*text).empty();
}

// What a row read fills in: every part of each cell, or value and format only (a reader may
// then leave the texts empty).
enum class CellParts { All, Values };

// Reads rows of a sheet's columns first..last for a table. With `fillMerged`, every cell of a
// merged area takes the value, format and text of the area's top-left cell, which may lie
// outside the columns. Rows are read fastest in ascending order.
class RowSource {
public:
    RowSource(const excel::Worksheet& sheet, int32_t firstColumn, int32_t lastColumn, bool fillMerged)
        : m_sheet(sheet), m_firstColumn(firstColumn), m_lastColumn(lastColumn)
    {
        if (!fillMerged)
            return;
        for (const excel::CellArea& area : sheet.mergedAreas()) {
            if (area.lastColumn < firstColumn || area.firstColumn > lastColumn ||
                (area.firstRow == area.lastRow && area.firstColumn == area.lastColumn))
                continue;
            m_fills.push_back({area, sheet.cell(area.firstRow, area.firstColumn)});
        }
        std::sort(m_fills.begin(), m_fills.end(),
                  [](const Fill& a, const Fill& b) { return a.area.firstRow < b.area.firstRow; });
    }

    void read(int32_t row, std::vector<excel::Cell>& cells, CellParts parts = CellParts::All) const
    {
        if (parts == CellParts::All)
            m_sheet.rowCells(row, m_firstColumn, m_lastColumn, cells);
        else
            m_sheet.rowValues(row, m_firstColumn, m_lastColumn, cells);
        if (m_fills.empty())
            return;
        // The areas that hold the row: those begun by now, less those ended before it.
        if (row < m_lastRow) {
            m_next = 0;
            m_active.clear();
        }
        m_lastRow = row;
        for (; m_next < m_fills.size() && m_fills[m_next].area.firstRow <= row; ++m_next)
            m_active.push_back(&m_fills[m_next]);
        std::erase_if(m_active, [row](const Fill* fill) { return fill->area.lastRow < row; });
        for (const Fill* fill : m_active) {
            const int32_t from = std::max(fill->area.firstColumn, m_firstColumn);
            const int32_t to = std::min(fill->area.lastColumn, m_lastColumn);
            for (int32_t column = from; column <= to; ++column) {
                if (row != fill->area.firstRow || column != fill->area.firstColumn)
                    cells[static_cast<size_t>(column - m_firstColumn)] = fill->topLeft;
            }
        }
    }

private:
    struct Fill {
        excel::CellArea area;
        excel::Cell topLeft;
    };
    const excel::Worksheet& m_sheet;
    int32_t m_firstColumn;
    int32_t m_lastColumn;
    std::vector<Fill> m_fills; // by first row
    mutable size_t m_next = 0; // the first fill not yet begun
    mutable std::vector<const Fill*> m_active;
    mutable int32_t m_lastRow = 0;
};

// The smallest rectangle of `area` that holds every non-empty cell; nullopt when there is none.
std::optional<excel::Range> trimToCells(const excel::Range& area, bool fillMerged, RunProgress* progress)
{
    int32_t top = 0, bottom = 0, left = area.lastColumn(), right = area.Column();
    const RowSource source(area.Worksheet(), area.Column(), area.lastColumn(), fillMerged);
    std::vector<excel::Cell> cells;
    for (int32_t row = area.Row(); row <= area.lastRow(); ++row) {
        checkStop(progress);
        source.read(row, cells, CellParts::Values);
        for (size_t k = 0; k < cells.size(); ++k) {
            if (isEmpty(cells[k]))
                continue;
            const int32_t column = area.Column() + static_cast<int32_t>(k);
            top = top == 0 ? row : top;
            bottom = row;
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    if (top == 0)
        return std::nullopt;
    return excel::Range(area.Worksheet(), top, left, bottom, right);
}

// The lines of a table from an area: its rows, each left to right, or read by columns its
// columns, each top to bottom. Line 0 is the first row or column.
class LineSource {
public:
    LineSource(const excel::Range& area, ReadOrder order, bool fillMerged)
        : m_area(area), m_byColumns(order == ReadOrder::Columns), m_fillMerged(fillMerged),
          m_rows(area.Worksheet(), area.Column(), area.lastColumn(), fillMerged)
    {
    }

    [[nodiscard]] int32_t count() const
    {
        return m_byColumns ? m_area.Columns().count() : m_area.Rows().count();
    }
    [[nodiscard]] size_t width() const
    {
        return static_cast<size_t>(m_byColumns ? m_area.Rows().count() : m_area.Columns().count());
    }
    [[nodiscard]] bool byColumns() const { return m_byColumns; }

    void read(int32_t line, std::vector<excel::Cell>& cells, CellParts parts = CellParts::All) const
    {
        if (!m_byColumns) {
            m_rows.read(m_area.Row() + line, cells, parts);
            return;
        }
        const int32_t column = m_area.Column() + line;
        const RowSource one(m_area.Worksheet(), column, column, m_fillMerged);
        cells.resize(width());
        for (int32_t row = m_area.Row(); row <= m_area.lastRow(); ++row) {
            one.read(row, m_cell, parts);
            cells[static_cast<size_t>(row - m_area.Row())] = std::move(m_cell.front());
        }
    }

    // The displayed text of the cell at place `k` of a line read for its values only.
    [[nodiscard]] std::string text(int32_t line, size_t k, const excel::Cell& cell) const
    {
        if (!cell.text.empty()) // a merged area's top-left cell comes with its text
            return cell.text;
        const auto place = static_cast<int32_t>(k);
        return m_byColumns ? m_area.Worksheet().cellText(m_area.Row() + place, m_area.Column() + line)
                           : m_area.Worksheet().cellText(m_area.Row() + line, m_area.Column() + place);
    }

    // Replaces the texts of fields first..last of a line read for its values only with the texts
    // the sheet shows; for a line of a row, where no merged area is filled in.
    void readTexts(int32_t line, size_t first, size_t last, std::vector<excel::Cell>& cells) const
    {
        const auto from = m_area.Column() + static_cast<int32_t>(first);
        m_area.Worksheet().rowTexts(m_area.Row() + line, from, from + static_cast<int32_t>(last - first),
                                    m_texts);
        for (size_t k = first; k <= last; ++k)
            cells[k].text.swap(m_texts[k - first]);
    }
    [[nodiscard]] bool canReadTextsApart() const { return !m_byColumns && !m_fillMerged; }

    // Where line `line` starts on the sheet, for messages that name a cell.
    [[nodiscard]] sql::TableSource sourceFrom(int32_t line) const
    {
        const std::string sheet = m_area.Worksheet().name();
        if (m_byColumns)
            return {sheet, m_area.Row(), m_area.Column() + line, true};
        return {sheet, m_area.Row() + line, m_area.Column(), false};
    }

private:
    const excel::Range& m_area;
    bool m_byColumns;
    bool m_fillMerged;
    RowSource m_rows;
    mutable std::vector<excel::Cell> m_cell;
    mutable std::vector<std::string> m_texts;
};

// The fields of a table whose displayed texts are written: with typed fields, only the text
// fields (typed ones are written from their values, and rendering a date or a price is the
// costliest part of a cell), as the span from the first to the last. None when every field is
// typed; nullopt when every text must be read (texts that stand for NULL, values other than
// the displayed ones, or lines that are no plain rows).
struct TextFields {
    bool any = false;
    size_t first = 0;
    size_t last = 0;
};
std::optional<TextFields> textFieldsOf(const std::vector<sql::ColumnType>& types, const TableOptions& wanted,
                                       const LineSource& lines)
{
    if (types.empty() || !wanted.nullTexts.empty() || wanted.values != ValueMode::Displayed ||
        !lines.canReadTextsApart())
        return std::nullopt;
    TextFields fields;
    for (size_t k = 0; k < types.size(); ++k) {
        if (types[k].kind != sql::ColumnType::Kind::Text)
            continue;
        fields.first = fields.any ? fields.first : k;
        fields.last = k;
        fields.any = true;
    }
    return fields;
}

// Column names from the texts of a header row: trimmed, "fldN" for an empty one, and a name met
// before (ASCII case ignored) followed by "_2", "_3", ....
std::vector<std::string> headerNames(const std::vector<excel::Cell>& header)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (size_t k = 0; k < header.size(); ++k) {
        std::string base(sql::trimBlanks(header[k].text));
        if (base.empty())
            base = "fld" + std::to_string(k + 1);
        std::string name = base;
        for (int suffix = 2; seen.count(sql::asciiLower(name)) != 0; ++suffix)
            name = base + "_" + std::to_string(suffix);
        seen.insert(sql::asciiLower(name));
        names.push_back(std::move(name));
    }
    return names;
}

// A line's cells with the traits of their formats, where a cell's type or value needs them.
struct TypedLine {
    std::vector<excel::Cell> cells;
    std::vector<excel::FormatTraits> traits;
    bool empty = false; // every cell empty
};

// The cells of one table and what the options make of them: which are NULL, the type of each
// column, and the text each value is written with. Lines are read on one thread (readLine, the
// only one to use the workbook) while another makes types and values of the lines before.
class CellReader {
public:
    CellReader(const TableOptions& options, const excel::Workbook& book)
        : m_options(options), m_book(book), m_dates(book.dateSystem()),
          m_spelled(book.cellsAreSpelledTexts()),
          m_nullTexts(options.nullTexts.begin(), options.nullTexts.end())
    {
    }

    // NULL by the options, whatever the column's type.
    [[nodiscard]] bool isNull(const excel::Cell& cell) const
    {
        return (m_options.emptyAsNull && isEmpty(cell)) || (m_options.blankAsNull && isBlank(cell)) ||
               (m_options.errorsAsNull && std::holds_alternative<excel::ErrorCode>(cell.value)) ||
               m_nullTexts.count(cell.text) != 0;
    }

    // Reads line `line` with its cells' traits. `texts` are the fields whose displayed texts
    // are read: all when nullopt, else the span given, and with `padded` the numbers whose
    // format may pad them with zeros (their digits tell their type) in the fields `padded`
    // does not mark as settled (made text by a cell before).
    void readLine(const LineSource& lines, int32_t line, const std::optional<TextFields>& texts,
                  const std::vector<std::atomic<bool>>* padded, TypedLine& out) const
    {
        if (!texts) {
            lines.read(line, out.cells);
        } else {
            lines.read(line, out.cells, CellParts::Values);
            if (texts->any)
                lines.readTexts(line, texts->first, texts->last, out.cells);
        }
        out.empty = true;
        out.traits.resize(out.cells.size());
        for (size_t k = 0; k < out.cells.size(); ++k) {
            excel::Cell& cell = out.cells[k];
            if (isEmpty(cell)) {
                out.traits[k] = {};
                continue;
            }
            out.empty = false;
            out.traits[k] = traitsOf(k, cell.numberFormat);
            if (padded != nullptr && texts && out.traits[k].zeroPadded &&
                std::holds_alternative<double>(cell.value) && !(*padded)[k].load(std::memory_order_relaxed))
                cell.text = lines.text(line, k, cell);
        }
    }

    // Adds the cells of a line to the inference of each field's type.
    void inferFrom(const TypedLine& line, std::vector<ColumnInference>& columns) const
    {
        for (size_t k = 0; k < line.cells.size(); ++k) {
            const excel::Cell& cell = line.cells[k];
            if (columns[k].isText() || isEmpty(cell) || isNull(cell))
                continue; // one text cell settles a field
            if (const auto* text = spelledText(cell))
                columns[k].addSpelled(*text);
            else
                columns[k].add(cell, line.traits[k], m_dates);
        }
    }

    // The value of cell `k` of a line in a column of `type`; false when it is NULL there (typed
    // columns take an empty cell for NULL).
    bool value(TypedLine& line, size_t k, const sql::ColumnType& type, std::string& out) const
    {
        excel::Cell& cell = line.cells[k];
        const bool typed = type.kind != sql::ColumnType::Kind::Text;
        if (isNull(cell) || (typed && isEmpty(cell)))
            return false;
        // Strings are swapped and written in place rather than freed and made anew: the lines
        // pass between two threads, and freeing memory that the other thread allocated costs
        // more than making the value.
        if (typed) {
            if (const auto* text = spelledText(cell))
                typedSpelledValue(*text, type.kind, out);
            else
                typedValue(cell, type.kind, m_dates, out);
        } else if (m_options.values == ValueMode::Displayed)
            out.swap(cell.text);
        else
            out = textOf(cell, m_options.values, line.traits[k], m_dates);
        return true;
    }

    // Throws StatementError naming the cell when cell `k` of line `line` of `table`, which is not
    // NULL, cannot be written in a column of `type` that the options gave it.
    void checkFits(const TypedLine& line, size_t k, const sql::ColumnType& type,
                   const sql::TableLayout& table, int32_t lineOfTable) const
    {
        const excel::Cell& cell = line.cells[k];
        if (isNull(cell) || isEmpty(cell) || fitsType(cell, type.kind, m_dates, m_spelled))
            return;
        const std::string shown = cell.text.empty() ? textOf(cell, ValueMode::Raw, {}, m_dates) : cell.text;
        throw sql::StatementError(
            "sheet \"" + table.source.sheet + "\", cell " + sql::cellAddress(table.source, lineOfTable, k) +
            ": \"" + shown + "\" does not fit the type --type gives column \"" + table.columns[k] + "\"");
    }

private:
    // The text of a text file's cell, whose type its characters tell; null for other cells.
    [[nodiscard]] const std::string* spelledText(const excel::Cell& cell) const
    {
        return m_spelled ? std::get_if<std::string>(&cell.value) : nullptr;
    }

    // The traits of format `code` of a cell in field `k`: the cells of a field mostly share one
    // format, so each field remembers its last.
    [[nodiscard]] excel::FormatTraits traitsOf(size_t k, const std::string& code) const
    {
        if (k >= m_lastTraits.size())
            m_lastTraits.resize(k + 1);
        LastTraits& last = m_lastTraits[k];
        if (!last.known || last.code != code)
            last = {code, m_book.formatTraits(code), true};
        return last.traits;
    }

    struct LastTraits {
        std::string code;
        excel::FormatTraits traits;
        bool known = false;
    };
    const TableOptions& m_options;
    const excel::Workbook& m_book;
    const excel::DateSystem m_dates;
    const bool m_spelled; // the cells are a text file's texts
    std::set<std::string, std::less<>> m_nullTexts;
    mutable std::vector<LastTraits> m_lastTraits; // the reading thread's
};

// Gives the columns the options name (see sql::columnNamed) the types the options give them;
// returns which columns were so typed.
std::vector<bool> forceColumnTypes(const TableOptions& wanted, sql::TableLayout& table,
                                   sql::StatementWriter& writer)
{
    std::vector<bool> forced(table.columns.size(), false);
    if (wanted.columnTypes.empty())
        return forced;
    if (table.types.empty())
        table.types.resize(table.columns.size());
    for (const auto& [name, type] : wanted.columnTypes) {
        if (const std::optional<size_t> k = sql::columnNamed(name, table, table.columns)) {
            table.types[*k] = type;
            forced[*k] = true;
        } else {
            writer.note(table.source.sheet, "no column \"" + name + "\" for --type");
        }
    }
    return forced;
}

// One table from the cells' values: what the table options ask beyond the displayed texts.
void walkCells(const excel::Range& whole, const std::string& tableName, const ConversionOptions& options,
               const excel::Workbook& book, sql::StatementWriter& writer, RunProgress* progress)
{
    const TableOptions& wanted = options.tables;
    const std::optional<excel::Range> trimmed =
        wanted.trimArea ? trimToCells(whole, wanted.fillMerged, progress) : whole;
    if (!trimmed)
        return; // not one cell holds anything
    const excel::Range& area = *trimmed;
    checkFieldCount(area, options.readOrder, writer.dialect());
    const CellReader reader(wanted, book);
    const LineSource lines(area, options.readOrder, wanted.fillMerged);
    int32_t firstLine = 0;
    sql::TableLayout table{tableName, {}, lines.sourceFrom(0), {}, {}};
    if (wanted.headerRow) {
        std::vector<excel::Cell> header;
        lines.read(firstLine++, header);
        table.columns = headerNames(header);
        for (const excel::Cell& cell : header)
            table.headers.push_back(cell.text);
        table.source = lines.sourceFrom(firstLine);
    } else {
        table.columns = sql::numberedColumns(lines.width());
    }
    // Each pass reads the lines on a second thread while the lines before are used; not the
    // lines of columns, each of which may be a million cells.
    const bool ahead = !lines.byColumns() && linesAheadPay(int64_t{lines.count() - firstLine} *
                                                           static_cast<int64_t>(lines.width()));
    const auto linesWith = [&](std::optional<TextFields> texts,
                               const std::vector<std::atomic<bool>>* padded) {
        return LinesAhead<TypedLine>(
            firstLine, lines.count() - 1, lines.width(),
            [&reader, &lines, texts, padded](int32_t line, TypedLine& out) {
                reader.readLine(lines, line, texts, padded, out);
            },
            ahead);
    };
    TypedLine line;
    if (wanted.inferTypes) {
        // Types need no texts but the zero-padded numbers' of fields not yet text, and those
        // that may stand for NULL. A field settled late only costs a text rendered in vain.
        std::vector<std::atomic<bool>> settled(lines.width());
        LinesAhead<TypedLine> typeLines = linesWith(
            wanted.nullTexts.empty() ? std::optional<TextFields>(TextFields{}) : std::nullopt, &settled);
        std::vector<ColumnInference> columns(lines.width());
        while (typeLines.next(line)) {
            checkStop(progress);
            reader.inferFrom(line, columns);
            for (size_t k = 0; k < columns.size(); ++k) {
                // Written once per field: the reading thread reads these flags.
                if (columns[k].isText() && !settled[k].load(std::memory_order_relaxed))
                    settled[k].store(true, std::memory_order_relaxed);
            }
        }
        for (const ColumnInference& column : columns)
            table.types.push_back(column.type(writer.dialect()));
    }
    const std::vector<bool> forced = forceColumnTypes(wanted, table, writer);
    writer.beginTable(table);

    const sql::ColumnType text;
    LinesAhead<TypedLine> valueLines = linesWith(textFieldsOf(table.types, wanted, lines), nullptr);
    std::vector<std::string> values;
    std::vector<bool> nulls;
    int32_t lineOfTable = 0; // of the line at hand, for messages that name a cell
    while (valueLines.next(line)) {
        if (wanted.skipEmptyRows && line.empty) {
            writer.skipRow();
            rowDone(progress);
            ++lineOfTable;
            continue;
        }
        values.resize(line.cells.size());
        nulls.resize(line.cells.size());
        for (size_t k = 0; k < line.cells.size(); ++k) {
            if (forced[k])
                reader.checkFits(line, k, table.types[k], table, lineOfTable);
            nulls[k] = !reader.value(line, k, table.types.empty() ? text : table.types[k], values[k]);
        }
        writer.addRow(values, &nulls);
        rowDone(progress);
        ++lineOfTable;
    }
}

// The displayed texts of one column of `area`, top to bottom.
void columnTexts(const excel::Range& area, int32_t column, std::vector<std::string>& texts)
{
    std::vector<std::string> one;
    texts.resize(static_cast<size_t>(area.Rows().count()));
    for (int32_t row = area.Row(); row <= area.lastRow(); ++row) {
        area.Worksheet().rowTexts(row, column, column, one);
        texts[static_cast<size_t>(row - area.Row())] = std::move(one.front());
    }
}

// Starts the plain table of `area`: a column per cell of a row, or per row when read by columns.
void beginPlainTable(const excel::Range& area, const std::string& tableName, bool byColumns,
                     sql::StatementWriter& writer)
{
    const int32_t fields = byColumns ? area.Rows().count() : area.Columns().count();
    writer.beginTable({tableName,
                       sql::numberedColumns(static_cast<size_t>(fields)),
                       {area.Worksheet().name(), area.Row(), area.Column(), byColumns},
                       {},
                       {}});
}

// The lines of `area`'s rows, one table. Rendering the texts costs more than writing the
// lines: where the sheet allows, `makers` threads render while this one writes.
void walkRows(const excel::Range& area, const std::string& tableName, sql::StatementWriter& writer,
              RunProgress* progress, int makers = 2)
{
    beginPlainTable(area, tableName, false, writer);
    excel::Worksheet& sheet = area.Worksheet();
    const bool ahead = linesAheadPay(int64_t{area.Rows().count()} * area.Columns().count());
    const bool shared = ahead && makers > 1 && sheet.prepareRowTextsForThreads();
    LinesAhead<std::vector<std::string>> rows(
        area.Row(), area.lastRow(), static_cast<size_t>(area.Columns().count()),
        [&](int32_t row, std::vector<std::string>& out) {
            sheet.rowTexts(row, area.Column(), area.lastColumn(), out);
        },
        ahead, shared ? makers : 1);
    std::vector<std::string> texts;
    while (rows.next(texts)) {
        writer.addRow(texts);
        rowDone(progress);
    }
}

// One table: every cell of `area`, a row of values per row (or per column, read by columns).
void walkArea(const excel::Range& area, const std::string& tableName, const ConversionOptions& options,
              const excel::Workbook& book, sql::StatementWriter& writer, RunProgress* progress)
{
    checkAreaSize(area, options.maxCells);
    if (options.tables.anySet()) {
        walkCells(area, tableName, options, book, writer, progress);
        return;
    }
    checkFieldCount(area, options.readOrder, writer.dialect());
    if (options.readOrder != ReadOrder::Columns) {
        walkRows(area, tableName, writer, progress);
        return;
    }
    beginPlainTable(area, tableName, true, writer);
    std::vector<std::string> texts;
    for (int32_t column = area.Column(); column <= area.lastColumn(); ++column) {
        columnTexts(area, column, texts);
        writer.addRow(texts);
        rowDone(progress);
    }
}

// Walks a sheet from A1 while its cells are still being read, on two cores: reading the sheet
// and rendering and writing its lines take about as long as each other. The table is written
// for the area the sheet declares; when the sheet's own bounds turn out otherwise, or a row
// came out of order, its lines are taken back. Returns false when the sheet is to be walked
// as usual (nothing of it is then written): it cannot be read so, its lines cannot be taken
// back, or they were.
bool walkWhileReading(excel::Worksheet& sheet, const std::string& tableName, const ConversionOptions& options,
                      sql::StatementWriter& writer, RunProgress* progress)
{
    if (options.tables.anySet() || options.readOrder == ReadOrder::Columns || threadBudget() < 2)
        return false;
    const sql::StatementWriter::Checkpoint saved = writer.checkpoint();
    if (!saved.mark)
        return false;
    const std::optional<excel::CellArea> declared = sheet.readWhileWalking();
    if (!declared || (declared->lastRow <= 1 && declared->lastColumn <= 1))
        return false;
    const excel::Range assumed(sheet, 1, 1, declared->lastRow, declared->lastColumn);
    try {
        checkAreaSize(assumed, options.maxCells);
        checkFieldCount(assumed, options.readOrder, writer.dialect());
    } catch (const AreaTooLargeError&) {
        return false; // refused, if at all, for the sheet's own bounds
    }
    sheet.Select();
    std::exception_ptr failure;
    try {
        // One rendering thread: rows come no faster than it renders them, and the reading
        // thread needs the other core.
        walkRows(assumed, tableName, writer, progress, 1);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of the lines stands where the sheet is as declared; a failure of the read is
    // met before any line, as in the usual walk.
    std::optional<excel::Range> used;
    try {
        used = sheet.UsedRange();
    } catch (...) {
        writer.takeBack(saved);
        throw;
    }
    if (used->lastRow() != assumed.lastRow() || used->lastColumn() != assumed.lastColumn() ||
        !sheet.rowsServedHold()) {
        writer.takeBack(saved);
        return false;
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

// The name of a table from the template of the options, or the scope's default one.
std::string tableNameOf(const ConversionOptions& options, std::string_view defaultTemplate,
                        const excel::Workbook& workbook, const excel::Worksheet& sheet,
                        int32_t workbookNumber)
{
    const std::string_view text =
        options.tableNameTemplate.empty() ? defaultTemplate : options.tableNameTemplate;
    const std::string file = workbook.name();
    return expandTableName(text, {options.tableName, sheet.name(), fileStem(file), workbookNumber});
}

// From A1 to the end of the sheet's used range.
excel::Range fromA1ToUsedEnd(excel::Worksheet& sheet)
{
    const excel::Range used = sheet.UsedRange();
    return excel::Range(sheet, 1, 1, used.lastRow(), used.lastColumn());
}

// The worksheets `picks` name or number, in the order given and each once; every worksheet, in
// tab order, when there are no picks. Throws ServerError for a pick that names no worksheet.
std::vector<excel::Worksheet*> pickedSheets(excel::Workbook& workbook, const std::vector<std::string>& picks)
{
    std::vector<excel::Worksheet*> all = workbook.Worksheets();
    if (picks.empty())
        return all;
    std::vector<excel::Worksheet*> picked;
    for (const std::string& pick : picks) {
        excel::Worksheet* sheet = nullptr;
        try {
            sheet = &workbook.worksheetNamed(pick);
        } catch (const excel::ServerError&) {
            size_t place = 0;
            const auto [end, error] = std::from_chars(pick.data(), pick.data() + pick.size(), place);
            if (error == std::errc() && end == pick.data() + pick.size() && place >= 1 && place <= all.size())
                sheet = all[place - 1];
        }
        if (sheet == nullptr) {
            std::string names;
            for (const excel::Worksheet* each : all)
                names += (names.empty() ? "\"" : ", \"") + each->name() + "\"";
            throw excel::ServerError("it has no worksheet named \"" + pick +
                                     "\", nor one at that place; its " + std::to_string(all.size()) +
                                     " worksheets are " + names + ".");
        }
        if (std::find(picked.begin(), picked.end(), sheet) == picked.end())
            picked.push_back(sheet);
    }
    return picked;
}

constexpr std::string_view kSheetTableTemplate = "{table}_{sheet}";
constexpr std::string_view kPlainTableTemplate = "{table}";

} // namespace

void ConvertEntireWorkbook(excel::Workbook& workbook, const ConversionOptions& options, WalkTarget target)
{
    if (target.clear == ClearResults::Yes)
        target.writer.clearResults();
    for (excel::Worksheet* sheet : pickedSheets(workbook, options.sheets)) {
        const std::string tableName =
            tableNameOf(options, kSheetTableTemplate, workbook, *sheet, target.workbookNumber);
        if (walkWhileReading(*sheet, tableName, options, target.writer, target.progress))
            continue;
        const excel::Range area = fromA1ToUsedEnd(*sheet);
        if (area.lastRow() <= 1 && area.lastColumn() <= 1 && isEmpty(sheet->cell(1, 1)))
            continue; // nothing to convert: a sheet holding just A1 still gives its table
        sheet->Select();
        walkArea(area, tableName, options, workbook, target.writer, target.progress);
    }
}

void ConvertActiveSheet(excel::Workbook& workbook, const ConversionOptions& options, WalkTarget target)
{
    if (target.clear == ClearResults::Yes)
        target.writer.clearResults();
    excel::Worksheet& sheet = workbook.ActiveSheet();
    const std::string tableName =
        tableNameOf(options, kPlainTableTemplate, workbook, sheet, target.workbookNumber);
    if (walkWhileReading(sheet, tableName, options, target.writer, target.progress))
        return;
    walkArea(fromA1ToUsedEnd(sheet), tableName, options, workbook, target.writer, target.progress);
}

void ConvertBlock(excel::Workbook& workbook, const excel::Range& block, const ConversionOptions& options,
                  WalkTarget target)
{
    walkArea(block,
             tableNameOf(options, kPlainTableTemplate, workbook, block.Worksheet(), target.workbookNumber),
             options, workbook, target.writer, target.progress);
}

} // namespace sw::convert
