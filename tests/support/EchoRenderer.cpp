#include "tests/support/EchoRenderer.h"

#include <cstdio>
#include <variant>

namespace sw::test {

std::string EchoRenderer::render(const excel::CellValue& value, std::string_view formatCode,
                                 excel::DateSystem dates) const
{
    std::string text;
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", *number);
        text = buffer;
    } else if (const auto* string = std::get_if<std::string>(&value)) {
        text = *string;
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        text = *flag ? "TRUE" : "FALSE";
    } else if (const auto* error = std::get_if<excel::ErrorCode>(&value)) {
        text = error->code;
    }
    if (formatCode != "General")
        text += "|" + std::string(formatCode);
    if (dates == excel::DateSystem::Date1904)
        text += "|1904";
    return text;
}

} // namespace sw::test
