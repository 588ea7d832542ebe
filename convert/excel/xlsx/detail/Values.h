// Reading the texts of cell values and references as SpreadsheetML writes them.
#pragma once

#include "convert/excel/TextRenderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::xlsx::detail {

// XML white space: space, tab, line feed or carriage return.
[[nodiscard]] inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `text` without the white space around it.
[[nodiscard]] inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Decodes the "_xHHHH_" escapes of ST_Xstring (ECMA-376-1, 22.9.2.19) in place: each
// stands for one UTF-16 code unit (pairs of surrogates make one character; "_x005F_"
// escapes the underscore of a literal "_x0041_"). Unpaired surrogates and U+0000 become
// U+FFFD.
void decodeEscapes(std::string& text);

// A cell reference "B12" (no "$"): row and column, 1-based; none when it is not one inside
// the sheet.
struct CellPosition {
    int32_t row = 0;
    int32_t column = 0;
};
[[nodiscard]] std::optional<CellPosition> parseCellReference(std::string_view text);

// A number as <v> holds it (xsd:double without INF/NaN), surrounding blanks allowed.
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// A number with at most 9 significant digits and no exponent, as mantissa / 10^scale:
// dividing two exact doubles rounds once, so the value equals what parseNumber gives.
struct Decimal {
    int32_t mantissa = 0;
    int scale = 0; // 0..9
};
[[nodiscard]] std::optional<Decimal> parseShortDecimal(std::string_view text);
[[nodiscard]] double decimalValue(Decimal decimal);

// The serial number of an ISO 8601 date, date-time or time ("2024-02-29",
// "2024-02-29T13:30:00.5Z", "13:30:00") in a date system: in 1900, serial 1 is 1900-01-01
// and 60 the nonexistent 1900-02-29 that Excel keeps, so later dates count one more; in
// 1904, serial 0 is 1904-01-01. A time zone suffix is ignored. None when malformed.
[[nodiscard]] std::optional<double> isoDateSerial(std::string_view text, excel::DateSystem dates);

} // namespace sw::xlsx::detail
