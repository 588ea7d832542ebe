#include "convert/SqlWriter.h"

namespace sw::convert {
namespace {

// Appends `text` with every occurrence of `quote` written twice, a run at a time.
void appendDoubling(std::string& out, std::string_view text, char quote)
{
    size_t start = 0;
    for (size_t at = text.find(quote); at != std::string_view::npos; at = text.find(quote, at + 1)) {
        out.append(text.substr(start, at + 1 - start));
        out += quote;
        start = at + 1;
    }
    out.append(text.substr(start));
}

bool doublesInsideNames(std::string_view delimiter)
{
    return delimiter == "'" || delimiter == "\"" || delimiter == "`" || delimiter == "[";
}

void appendName(std::string& out, std::string_view name, std::string_view delimiter, std::string_view closing)
{
    out += delimiter;
    if (doublesInsideNames(delimiter))
        appendDoubling(out, name, closing.front());
    else
        out += name;
    out += closing;
}

} // namespace

std::string ClosingDelimiter(std::string_view delimiter)
{
    if (delimiter == "(")
        return ")";
    if (delimiter == "[")
        return "]";
    if (delimiter == "{")
        return "}";
    if (delimiter == "<")
        return ">";
    return std::string(delimiter);
}

std::string DelimitName(std::string_view name, std::string_view delimiter)
{
    std::string out;
    appendName(out, name, delimiter, ClosingDelimiter(delimiter));
    return out;
}

std::string FormatCreateTable(std::string_view tableName, std::string_view delimiter, int fieldCount,
                              bool semicolon)
{
    const std::string closing = ClosingDelimiter(delimiter);
    std::string line = "CREATE TABLE ";
    appendName(line, tableName, delimiter, closing);
    line += " (";
    for (int field = 1; field <= fieldCount; ++field) {
        appendName(line, "fld" + std::to_string(field), delimiter, closing);
        line += " text,";
    }
    if (fieldCount > 0)
        line.pop_back();
    line += ")";
    if (semicolon)
        line += ";";
    return line;
}

std::string FormatInsert(std::string_view tableName, std::string_view delimiter,
                         const std::vector<std::string>& cellTexts, bool semicolon)
{
    std::string line;
    WriteInsert(line, tableName, delimiter, cellTexts, semicolon);
    return line;
}

void WriteInsert(std::string& line, std::string_view tableName, std::string_view delimiter,
                 const std::vector<std::string>& cellTexts, bool semicolon)
{
    size_t size = 32 + 2 * (tableName.size() + delimiter.size());
    for (const std::string& text : cellTexts)
        size += text.size() + 3;
    line.clear();
    line.reserve(size);
    line += "INSERT INTO ";
    appendName(line, tableName, delimiter, ClosingDelimiter(delimiter));
    line += " VALUES (";
    for (const std::string& text : cellTexts) {
        line += '\'';
        appendDoubling(line, text, '\'');
        line += "',";
    }
    if (!cellTexts.empty())
        line.pop_back();
    line += ")";
    if (semicolon)
        line += ";";
}

} // namespace sw::convert
