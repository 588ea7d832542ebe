// The choices of the option controls that a conversion reads.
#pragma once

#include <cstdint>
#include <string>

namespace sw::convert {

// Which cells of each workbook are converted; None when no scope option is chosen.
enum class Scope { None, EntireWorkbook, ActiveSheet, Block };

// InsertOnly: only INSERT lines. CreateTableThenInsert: a CREATE TABLE line before each table.
enum class CommandMode { InsertOnly, CreateTableThenInsert };

struct ConversionOptions {
    Scope scope = Scope::EntireWorkbook;
    CommandMode mode = CommandMode::CreateTableThenInsert;
    bool semicolon = true;         // end every line with ";"
    std::string tableName = "Table1";
    std::string delimiter = "'";   // table and field delimiting text
    // An area with more cells is refused before its first line: two cells at A1 and XFD1048576
    // describe 17 billion values, hours of output that no one wants.
    int64_t maxCells = kDefaultMaxCells;

    static constexpr int64_t kDefaultMaxCells = 200'000'000;
};

} // namespace sw::convert
