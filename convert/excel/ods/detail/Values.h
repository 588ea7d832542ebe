// The typed values of OpenDocument table cells (OpenDocument v1.2 part 1, 19.385-19.389
// office:value, office:date-value, office:time-value, office:boolean-value), turned into
// the numbers a spreadsheet keeps.
#pragma once

#include <optional>
#include <string_view>

namespace sw::ods::detail {

// An xsd:double such as "1234.5", "-1E-3" or "INF"; none for anything else.
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// An xsd:date or xsd:dateTime such as "2024-02-29" or "2024-02-29T13:45:30.5" as a day
// serial counted from 1899-12-30 (the 1900 date system for dates from 1900-03-01 on), the
// time of day as its fraction. A time zone suffix ("Z", "+01:00") is read and ignored, as
// spreadsheets show the time written. None when the text is no such date.
[[nodiscard]] std::optional<double> parseDate(std::string_view text);

// An xsd:duration of days, hours, minutes and seconds such as "PT13H45M30S", "PT36H" or
// "-P1DT2H" as a number of days. Years and months (no fixed length) give none.
[[nodiscard]] std::optional<double> parseDuration(std::string_view text);

// "true" or "false" (also "1" or "0", the other xsd:boolean forms).
[[nodiscard]] std::optional<bool> parseBoolean(std::string_view text);

} // namespace sw::ods::detail
