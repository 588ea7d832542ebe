/*
 * Turns cell values into text. Day serials are split into a day count and a millisecond of that
 * day, then written as ISO dates, times or both. Doubles are written from a 15-significant-digit
 * form: digitsOf builds that form from std::to_chars scientific output, and plain lays it out
 * without an exponent; shortestDecimal, plainDecimal and decimalShape are all built on that pair.
 * textOf picks among these for each cell by ValueMode and the kind of the cell's number format.
 * The append functions write into a caller's string so that its buffer is reused.
 */
#include "convert/CellValues.h"

#include "convert/excel/Calendar.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

namespace sw::convert {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Milliseconds since midnight of a fraction of a day, rounded to the millisecond, or to the
// second unless `subSeconds`.
int64_t millisecondsOf(double fraction, bool subSeconds)
{
    // llround rounds half away from zero, so a fraction of 0.5 gives 43,200,000; a fraction just
    // under 1 can round to exactly 86,400,000, which the callers treat as a full day.
    int64_t ms = std::llround(fraction * kMillisecondsPerDay);
    if (!subSeconds)
        ms = (ms + 500) / 1000 * 1000;
    return ms;
}

void appendTwo(std::string& out, int64_t value)
{
    // Only the last two digits are kept, so appendTwo(out, 2024 / 100) writes "20" and
    // appendTwo(out, 5) writes "05".
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void appendClock(std::string& out, int64_t ms)
{
    // Hours past 99 write their leading digits first, and then appendTwo writes the last two: 125
    // hours gives "1" and "25", so "125:00:00".
    if (ms >= 100 * 3'600'000LL) // a duration of 100 hours or more
        out += std::to_string(ms / 3'600'000 / 100);
    appendTwo(out, ms / 3'600'000);
    out += ':';
    appendTwo(out, ms / 60'000 % 60);
    out += ':';
    appendTwo(out, ms / 1000 % 60);
    // Milliseconds are written only when present, always as three digits: 250 gives ".250" and 5
    // gives ".005".
    if (ms % 1000 != 0) {
        out += '.';
        out += static_cast<char>('0' + ms % 1000 / 100);
        appendTwo(out, ms % 100);
    }
}

// The digits of `value` to 15 significant digits, the precision a spreadsheet keeps and shows,
// without trailing zeros, and the power of ten of the first: 1234.5 is "12345", 3; the stored
// 3975180.7199999997 is "39751807200000" rounded, so "397518072", 6.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Digits digitsOf(double value)
{
    char buffer[64];
    // Scientific notation with 14 places after the point gives 15 significant digits, rounded by
    // to_chars: 1234.5 gives "1.23450000000000e+03".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    Digits d;
    size_t at = 0;
    if (text[at] == '-') {
        d.negative = true;
        ++at;
    }
    const size_t e = text.find('e');
    // The digits are copied without the point, so the example gives "123450000000000".
    for (; at < e; ++at) {
        if (text[at] != '.')
            d.digits += text[at];
    }
    // The exponent's '+' is skipped because from_chars does not accept it; a '-' is parsed with
    // the number.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), d.exponent);
    // Trailing zeros are dropped, but one digit always stays, so zero is "0" with exponent 0.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string plain(const Digits& d)
{
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // Three layouts exist. When the exponent reaches the last digit, it is a whole number padded
    // with zeros ("1", 21 gives "1" and 21 zeros). When the exponent is non-negative, the point
    // goes inside ("12345", 3 gives "1234.5"). When it is negative, leading zeros follow "0."
    // ("123", -3 gives "0.00123").
    if (d.exponent >= n - 1) {
        out += d.digits;
        out.append(static_cast<size_t>(d.exponent - (n - 1)), '0');
    } else if (d.exponent >= 0) {
        out += d.digits.substr(0, static_cast<size_t>(d.exponent + 1));
        out += '.';
        out += d.digits.substr(static_cast<size_t>(d.exponent + 1));
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent - 1), '0');
        out += d.digits;
    }
    return out;
}

} // namespace

std::optional<CalendarTime> calendarTimeOf(double serial, excel::DateSystem dates, bool subSeconds)
{
    // The negated test also refuses NaN; the cap keeps floor and the int64 conversion in range
    // before the exact 9999-12-31 check below.
    if (!(serial >= 0) || serial > 3e6)
        return std::nullopt;
    auto day = static_cast<int64_t>(std::floor(serial));
    int64_t ms = millisecondsOf(serial - static_cast<double>(day), subSeconds);
    // A fraction that rounds up to a full day carries into the next day: 0.999999 rounded to the
    // second gives 86,400,000 ms, so the day goes up by one and the time becomes 0.
    if (ms >= kMillisecondsPerDay) {
        ++day;
        ms -= kMillisecondsPerDay;
    }
    int64_t epochDay = 0;
    if (dates == excel::DateSystem::Date1904) {
        // In the 1904 system, serial 0 is 1904-01-01 itself.
        epochDay = excel::daysFromCivil(1904, 1, 1) + day;
    } else {
        // Serial 1 is 1900-01-01; 60 is the 29 February 1900 that the first spreadsheets
        // counted and no calendar has, so from 61 on the days are one behind.
        if (day < 1 || day == 60)
            return std::nullopt;
        // Day 1 is 1899-12-31 + 1 = 1900-01-01; day 61 counts from 1899-12-30, so 1899-12-30 + 61
        // = 1900-03-01, skipping the fictitious 60.
        epochDay = excel::daysFromCivil(1899, 12, day < 60 ? 31 : 30) + day;
    }
    if (epochDay > excel::daysFromCivil(9999, 12, 31))
        return std::nullopt;
    const excel::CivilDate date = excel::civilFromDays(epochDay);
    CalendarTime time;
    time.year = static_cast<int>(date.year);
    time.month = date.month;
    time.day = date.day;
    time.millisecond = ms;
    return time;
}

std::optional<CalendarTime> timeOfDayOf(double value, bool subSeconds)
{
    if (!(value >= 0 && value < 1))
        return std::nullopt;
    CalendarTime time;
    time.millisecond = millisecondsOf(value, subSeconds);
    // Unlike calendarTimeOf there is no next day to carry into, so a value such as 0.999999
    // rounded to the second is refused.
    if (time.millisecond >= kMillisecondsPerDay)
        return std::nullopt;
    return time;
}

void appendIsoDate(std::string& out, const CalendarTime& time)
{
    // Years run from 1 to 9999 in every date system the readers know.
    appendTwo(out, time.year / 100);
    // Century and year are written as two pairs, which always gives four digits: 1904 is "19" and
    // "04", and year 5 is "0005".
    appendTwo(out, time.year % 100);
    out += '-';
    appendTwo(out, time.month);
    out += '-';
    appendTwo(out, time.day);
}

void appendIsoTimestamp(std::string& out, const CalendarTime& time)
{
    appendIsoDate(out, time);
    out += ' ';
    appendClock(out, time.millisecond);
}

void appendIsoTime(std::string& out, const CalendarTime& time)
{
    appendClock(out, time.millisecond);
}

std::string isoDate(const CalendarTime& time)
{
    std::string text;
    appendIsoDate(text, time);
    return text;
}

std::string isoTimestamp(const CalendarTime& time)
{
    std::string text;
    appendIsoTimestamp(text, time);
    return text;
}

std::string isoTime(const CalendarTime& time)
{
    std::string text;
    appendIsoTime(text, time);
    return text;
}

std::string shortestDecimal(double value)
{
    const Digits d = digitsOf(value);
    // Exponents from -7 to 20 are written plainly; the rest use the general format at 15 digits,
    // which gives "1e+21" or "1.5e-12".
    if (d.exponent >= -7 && d.exponent < 21)
        return plain(d);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

void appendPlainDecimal(std::string& out, double value)
{
    out += plain(digitsOf(value));
}

std::string plainDecimal(double value)
{
    std::string text;
    appendPlainDecimal(text, value);
    return text;
}

DecimalShape decimalShape(double value)
{
    // Whole numbers below 1e15 have their digits counted by division; any other value takes
    // exponent + 1 integer digits and n - 1 - exponent places from Digits: 1234.5 is {4, 1},
    // 0.00123 (digits "123", exponent -3) is {0, 5}, and 1e21 is {22, 0}.
    if (value == std::floor(value) && std::fabs(value) < 1e15) { // a whole number: count its digits
        int digits = 1;
        // 1234 goes to 123, then 12, then 1, counting 4 digits; 0 keeps its 1 digit.
        for (double rest = std::fabs(value); rest >= 10; rest = std::floor(rest / 10))
            ++digits;
        return {digits, 0};
    }
    const Digits d = digitsOf(value);
    const int n = static_cast<int>(d.digits.size());
    return {d.exponent >= 0 ? d.exponent + 1 : 0, std::max(0, n - 1 - d.exponent)};
}

std::optional<ValueMode> valueModeFromName(std::string_view name)
{
    if (name == "displayed")
        return ValueMode::Displayed;
    if (name == "raw")
        return ValueMode::Raw;
    if (name == "iso")
        return ValueMode::Iso;
    return std::nullopt;
}

std::string textOf(const excel::Cell& cell, ValueMode mode, excel::FormatTraits traits,
                   excel::DateSystem dates)
{
    using Kind = excel::FormatTraits::Kind;
    // Displayed mode takes the cell's shown text whatever it stores.
    if (mode == ValueMode::Displayed)
        return cell.text;
    if (const auto* text = std::get_if<std::string>(&cell.value))
        return *text;
    if (const auto* flag = std::get_if<bool>(&cell.value))
        return *flag ? "TRUE" : "FALSE";
    if (const auto* error = std::get_if<excel::ErrorCode>(&cell.value))
        return error->code;
    const auto* number = std::get_if<double>(&cell.value);
    // A cell holding none of string, bool, error or double gives empty text.
    if (number == nullptr)
        return {};
    if (mode == ValueMode::Iso) {
        // Elapsed formats write a clock of total hours, with the sign in front: -1.5 days is 36
        // hours, so "-36:00:00".
        if (traits.kind == Kind::Elapsed && std::fabs(*number) < 1e9) { // a duration, as [h]:mm:ss
            std::string duration = *number < 0 ? "-" : "";
            appendClock(duration, millisecondsOf(std::fabs(*number), traits.subSeconds));
            return duration;
        }
        const bool timeOfDay =
            (traits.kind == Kind::Time || traits.kind == Kind::Elapsed) && *number >= 0 && *number < 1;
        // A time format over a value under one day is only a time; a date, date-time or time
        // format over a larger value is a day, and possibly a time, when the serial is a real day.
        if (timeOfDay) {
            if (const auto time = timeOfDayOf(*number, traits.subSeconds))
                return isoTime(*time);
        } else if (traits.kind == Kind::Date || traits.kind == Kind::DateTime || traits.kind == Kind::Time) {
            if (const auto time = calendarTimeOf(*number, dates, traits.subSeconds))
                return traits.kind == Kind::Date && time->millisecond == 0 ? isoDate(*time)
                                                                           : isoTimestamp(*time);
        }
    }
    // Other numbers, and serials that calendarTimeOf refuses (such as 60 in the 1900 system), are
    // written as the number itself.
    return shortestDecimal(*number);
}

} // namespace sw::convert
