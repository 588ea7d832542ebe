// The choices of the option controls that a conversion reads.
#pragma once

#include "convert/CellValues.h"
#include "convert/sql/StatementWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sw::convert {

// Which cells of each workbook are converted; None when no scope option is chosen.
enum class Scope { None, EntireWorkbook, ActiveSheet, Block };

using sql::CommandMode;

// How an area becomes rows of a table: each row of cells, left to right, is one row of the
// table (Rows); or each column of cells, top to bottom, is one (Columns), so the table has as
// many fields as the area has rows.
enum class ReadOrder { Rows, Columns };

// What a table is made of beyond the cells' displayed texts. Every option off keeps one column
// "fldN" per column of the area and one INSERT per row, with '' for an empty cell.
struct TableOptions {
    bool headerRow = false;     // the area's first row names the columns and is not inserted
    bool trimArea = false;      // walk the smallest rectangle holding every non-empty cell
    bool skipEmptyRows = false; // a row whose cells are all empty gives no INSERT
    bool fillMerged = false;    // every cell of a merged area holds its top-left cell's value
    bool emptyAsNull = false;   // an empty cell is NULL instead of ''
    bool blankAsNull = false;   // a cell of only blanks (space, tab, line breaks) is NULL, in every column
    bool errorsAsNull = false;  // an error cell (#N/A, #DIV/0!, ...) is NULL instead of its text
    std::vector<std::string> nullTexts; // displayed texts that stand for NULL, e.g. "N/A"
    bool inferTypes = false;            // each column's type from all its cells (else all text)
    // Columns of a given type, by header text, column name or the sheet's column letter: they
    // take that type whatever their cells suggest, and a cell that does not fit it is refused.
    std::vector<std::pair<std::string, sql::ColumnType>> columnTypes;
    ValueMode values = ValueMode::Displayed; // what the text columns hold

    bool operator==(const TableOptions&) const = default;
    // Whether any option differs from its default: a table then takes the walk that applies them.
    // Compared with a default TableOptions, so a field added above is never left out.
    [[nodiscard]] bool anySet() const { return *this != TableOptions{}; }
};

// The line end "crlf" or "lf" names: "\r\n" or "\n"; nullopt for another word.
[[nodiscard]] inline std::optional<std::string> lineEndFromName(std::string_view name)
{
    if (name == "crlf")
        return "\r\n";
    if (name == "lf")
        return "\n";
    return std::nullopt;
}

struct ConversionOptions {
    Scope scope = Scope::EntireWorkbook;
    ReadOrder readOrder = ReadOrder::Rows;
    std::string tableName = "Table1";
    // The table name of each area; empty: "{table}_{sheet}" in the entire-workbook scope and
    // "{table}" in the others (see TableNameTemplate.h).
    std::string tableNameTemplate;
    // The entire-workbook scope's worksheets, by name (as a spreadsheet compares names) or by
    // place ("1" for the first); empty: every worksheet, in tab order.
    std::vector<std::string> sheets;
    // An area with more cells is refused before its first line: two cells at A1 and XFD1048576
    // describe 17 billion values, hours of output that no one wants.
    int64_t maxCells = kDefaultMaxCells;
    // How the lines are spelled: dialect, delimiter, mode, semicolon, multi-row INSERT, transactions.
    sql::StatementOptions statements;
    // What ends each line of a saved script or of the command line's output: CR LF or LF.
    std::string lineEnd = "\r\n";
    TableOptions tables;

    static constexpr int64_t kDefaultMaxCells = 200'000'000;
};

} // namespace sw::convert
