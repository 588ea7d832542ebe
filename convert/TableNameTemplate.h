// The table name of an area, made from a template: "{table}_{sheet}" by default in the
// entire-workbook scope, "{table}" in the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::convert {

// What a template's placeholders stand for.
struct TableNameFields {
    std::string_view table; // {table}: the table name text of the options
    std::string_view sheet; // {sheet}: the worksheet's name
    std::string_view file;  // {file}: the workbook's file name without its extension
    int32_t number = 1;     // {n}: the workbook's 1-based place in the run
};

// Why `text` is not a template (an unknown placeholder, a "{" left open), or nullopt.
//   templateProblem("{table}_{sheet}") == nullopt
//   templateProblem("{tab}") == "unknown placeholder {tab}; use {table}, {sheet}, {file} or {n}"
[[nodiscard]] std::optional<std::string> templateProblem(std::string_view text);

// The template with its placeholders filled in. Throws std::invalid_argument with the text of
// templateProblem when the template is not one.
//   expandTableName("{file}_{n}", {"Table1", "Sheet1", "orders", 2}) == "orders_2"
[[nodiscard]] std::string expandTableName(std::string_view text, const TableNameFields& fields);

// "orders" for "orders.xlsx", "archive.2020" for "archive.2020.xls", "README" for "README".
[[nodiscard]] std::string_view fileStem(std::string_view fileName);

} // namespace sw::convert
