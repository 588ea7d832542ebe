// What the server knows of one cell: its typed value, its number-format code and the text
// it displays.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace sw::excel {

// The largest sheet a workbook can hold (Excel 2007 and later).
inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 16384;

// An error value such as "#DIV/0!" or "#N/A".
struct ErrorCode {
    std::string code;
    bool operator==(const ErrorCode&) const = default;
};

// Empty, number, text, boolean or error.
using CellValue = std::variant<std::monostate, double, std::string, bool, ErrorCode>;

struct Cell {
    CellValue value;
    std::string numberFormat = "General"; // the format code, "General" when none is set
    std::string text;                     // what the server displays; empty for an empty cell

    bool operator==(const Cell&) const = default;
};

} // namespace sw::excel
