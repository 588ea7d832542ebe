// The choices of the option controls that a conversion reads.
#pragma once

#include "convert/sql/StatementWriter.h"

#include <cstdint>
#include <string>

namespace sw::convert {

// Which cells of each workbook are converted; None when no scope option is chosen.
enum class Scope { None, EntireWorkbook, ActiveSheet, Block };

using sql::CommandMode;

struct ConversionOptions {
    Scope scope = Scope::EntireWorkbook;
    std::string tableName = "Table1";
    // The table name of each area; empty: "{table}_{sheet}" in the entire-workbook scope and
    // "{table}" in the others (see TableNameTemplate.h).
    std::string tableNameTemplate;
    // An area with more cells is refused before its first line: two cells at A1 and XFD1048576
    // describe 17 billion values, hours of output that no one wants.
    int64_t maxCells = kDefaultMaxCells;
    // How the lines are spelled: dialect, delimiter, mode, semicolon, multi-row INSERT, transactions.
    sql::StatementOptions statements;
    // What ends each line of a saved script or of the command line's output: CR LF or LF.
    std::string lineEnd = "\r\n";

    static constexpr int64_t kDefaultMaxCells = 200'000'000;
};

} // namespace sw::convert
