// What a cell holds, written as text: its stored value as the shortest decimal that gives the
// same double back, and day serials as ISO 8601 dates and times.
#pragma once

#include "convert/excel/Cell.h"
#include "convert/excel/TextRenderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::convert {

// A day of the calendar and a time of that day, to the millisecond.
struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int64_t millisecond = 0; // since midnight, below 86,400,000
};

// The day and time a serial stands for, the time rounded to the millisecond (to the second
// unless `subSeconds`). Nullopt for a serial that is no real day: negative, 0 in the 1900
// system ("January 0"), 60 there (the 29 February 1900 that never was), past 9999-12-31.
//   calendarTimeOf(45322.5, DateSystem::Date1900, false) == {2024, 1, 31, 43'200'000}
[[nodiscard]] std::optional<CalendarTime> calendarTimeOf(double serial, excel::DateSystem dates,
                                                         bool subSeconds);

// A number of at least 0 and below one day as a time of that day (the date fields left 0),
// rounded as calendarTimeOf does; nullopt for any other number, or one that rounds to a day.
//   timeOfDayOf(0.375, false)->millisecond == 32'400'000
[[nodiscard]] std::optional<CalendarTime> timeOfDayOf(double value, bool subSeconds);

// "2024-01-31"; "2024-01-31 12:00:00", with ".250" when there are milliseconds; "12:00:00".
[[nodiscard]] std::string isoDate(const CalendarTime& time);
[[nodiscard]] std::string isoTimestamp(const CalendarTime& time);
[[nodiscard]] std::string isoTime(const CalendarTime& time);
// The same appended to `out`, which keeps its capacity for the next value.
void appendIsoDate(std::string& out, const CalendarTime& time);
void appendIsoTimestamp(std::string& out, const CalendarTime& time);
void appendIsoTime(std::string& out, const CalendarTime& time);

// The decimal of `value` to 15 significant digits (what a spreadsheet keeps and shows: a stored
// 3975180.7199999997 is 3975180.72) without trailing zeros, without an exponent where that is
// short enough: "0.1", "1234567", "1e+300", "1.5e-12".
[[nodiscard]] std::string shortestDecimal(double value);
// The same digits always without an exponent: "1000000000000000000000" for 1e21.
[[nodiscard]] std::string plainDecimal(double value);
void appendPlainDecimal(std::string& out, double value);

// The digits before and after the point of plainDecimal(value).
struct DecimalShape {
    int integerDigits = 0;
    int fractionDigits = 0;
};
[[nodiscard]] DecimalShape decimalShape(double value);

// How a text column writes a cell: as displayed; its stored value (numbers as shortestDecimal,
// TRUE/FALSE, error codes, day serials as numbers); or that, with numbers shown as dates or
// times written in ISO 8601.
enum class ValueMode { Displayed, Raw, Iso };

// "displayed", "raw" or "iso", as the command line and the settings spell them; nullopt for
// another word.
[[nodiscard]] std::optional<ValueMode> valueModeFromName(std::string_view name);

[[nodiscard]] std::string textOf(const excel::Cell& cell, ValueMode mode, excel::FormatTraits traits,
                                 excel::DateSystem dates);

} // namespace sw::convert
