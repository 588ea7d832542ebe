#include "convert/TableNameTemplate.h"

#include <stdexcept>

namespace sw::convert {
namespace {

// Fills in the template, or returns why it cannot be filled in.
std::optional<std::string> expand(std::string_view text, const TableNameFields& fields, std::string* out)
{
    size_t start = 0;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', start)) {
        if (out)
            out->append(text.substr(start, open - start));
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            return "a \"{\" is not closed; placeholders are {table}, {sheet}, {file} and {n}";
        const std::string_view name = text.substr(open + 1, close - open - 1);
        std::string value;
        if (name == "table")
            value = fields.table;
        else if (name == "sheet")
            value = fields.sheet;
        else if (name == "file")
            value = fields.file;
        else if (name == "n")
            value = std::to_string(fields.number);
        else
            return "unknown placeholder {" + std::string(name) + "}; use {table}, {sheet}, {file} or {n}";
        if (out)
            *out += value;
        start = close + 1;
    }
    if (out)
        out->append(text.substr(start));
    return std::nullopt;
}

} // namespace

std::optional<std::string> templateProblem(std::string_view text)
{
    return expand(text, {}, nullptr);
}

std::string expandTableName(std::string_view text, const TableNameFields& fields)
{
    std::string name;
    if (const auto problem = expand(text, fields, &name))
        throw std::invalid_argument("table name template \"" + std::string(text) + "\": " + *problem);
    return name;
}

std::string_view fileStem(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

} // namespace sw::convert
