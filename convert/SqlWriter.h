// The text of the two SQL statement lines: CREATE TABLE and INSERT INTO.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sw::convert {

// The closing delimiter for a delimiting text: ")" for "(", "]" for "[", "}" for "{", ">" for
// "<"; any other text (empty, or several characters) closes with itself.
//   ClosingDelimiter("[") == "]";  ClosingDelimiter("[[") == "[["
[[nodiscard]] std::string ClosingDelimiter(std::string_view delimiter);

// The table-creating line: fields fld1..fldN, all of type text.
//   FormatCreateTable("Table1", "'", 2, true) == "CREATE TABLE 'Table1' ('fld1' text,'fld2' text);"
[[nodiscard]] std::string FormatCreateTable(std::string_view tableName, std::string_view delimiter,
                                            int fieldCount, bool semicolon);

// One row-inserting line; every value is quoted with apostrophes, an apostrophe inside a value
// is doubled.
//   FormatInsert("T", "[", {"a", "O'Brien"}, false) == "INSERT INTO [T] VALUES ('a','O''Brien')"
[[nodiscard]] std::string FormatInsert(std::string_view tableName, std::string_view delimiter,
                                       const std::vector<std::string>& cellTexts, bool semicolon);

// The same line written over `line`, whose capacity a walk reuses from row to row.
void WriteInsert(std::string& line, std::string_view tableName, std::string_view delimiter,
                 const std::vector<std::string>& cellTexts, bool semicolon);

// The table or field name between its delimiters. When the delimiter is a quoting character
// of SQL dialects ("'", "\"", "`" or "["), a closing delimiter inside the name is doubled so
// that the name cannot end early; other delimiters wrap the name as it is.
//   DelimitName("it's", "'") == "'it''s'";  DelimitName("a]b", "[") == "[a]]b]"
[[nodiscard]] std::string DelimitName(std::string_view name, std::string_view delimiter);

} // namespace sw::convert
