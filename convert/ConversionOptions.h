// The choices of the option controls that a conversion reads.
#pragma once

#include <string>

namespace sw::convert {

// Which cells of each workbook are converted; None when no scope option is chosen.
enum class Scope { None, EntireWorkbook, ActiveSheet, Block };

// InsertOnly: only INSERT lines. CreateTableThenInsert: a CREATE TABLE line before each table.
enum class CommandMode { InsertOnly, CreateTableThenInsert };

// Kept with the options; every scope reads row by row whatever it says.
enum class ReadOrder { LeftToRight, UpAndDown };

struct ConversionOptions {
    Scope scope = Scope::EntireWorkbook;
    CommandMode mode = CommandMode::CreateTableThenInsert;
    bool semicolon = true;         // end every line with ";"
    std::string tableName = "Table1";
    std::string delimiter = "'";   // table and field delimiting text
    ReadOrder readOrder = ReadOrder::LeftToRight;
};

} // namespace sw::convert
