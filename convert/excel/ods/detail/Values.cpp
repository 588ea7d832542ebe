/*
 * Turns the text of typed OpenDocument cell values into numbers and booleans. The local helpers
 * read from a cursor `at`, move it past what they matched and return false on any mismatch, so the
 * parsers chain them with || and give up at the first failure. Dates become day serials: the
 * difference between `daysFromCivil` for the date and for 1899-12-30.
 */
#include "convert/excel/ods/detail/Values.h"

#include "convert/excel/Calendar.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace sw::ods::detail {
namespace {
using excel::daysFromCivil;

bool isLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12. parseDate checks the range before calling, and its || stops early,
    // so the table is never indexed out of range.
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `digits` decimal digits at `at`.
bool readDigits(std::string_view text, size_t& at, size_t digits, int& value)
{
    // On failure `at` is not moved, but `value` may already hold some of the digits.
    if (at + digits > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += digits;
    return true;
}

bool expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// A decimal number without sign or exponent: "30", "30.25".
bool readDecimal(std::string_view text, size_t& at, double& value)
{
    size_t end = at;
    // Several dots may be scanned, but from_chars must then use up the whole run, so "1.2.3"
    // fails.
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    if (end == at)
        return false;
    const auto [last, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (error != std::errc() || last != text.data() + end)
        return false;
    at = end;
    return true;
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text == "INF")
        return HUGE_VAL;
    if (text == "-INF")
        return -HUGE_VAL;
    // from_chars takes a leading '-' but not '+', so the '+' is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        return std::nullopt; // from_chars would take "inf", "nan" and hex forms
    double value = 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || last != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseDate(std::string_view text)
{
    size_t at = 0;
    const bool negative = expect(text, at, '-');
    // Years have at least four digits.
    size_t yearDigits = 0;
    // Counts the year's digits without moving `at`. Six digits at most keeps the year within int.
    while (at + yearDigits < text.size() && text[at + yearDigits] >= '0' && text[at + yearDigits] <= '9')
        ++yearDigits;
    if (yearDigits < 4 || yearDigits > 6)
        return std::nullopt;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readDigits(text, at, yearDigits, year) || !expect(text, at, '-') ||
        !readDigits(text, at, 2, month) || !expect(text, at, '-') || !readDigits(text, at, 2, day))
        return std::nullopt;
    const int64_t signedYear = negative ? -int64_t{year} : year;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(signedYear, month))
        return std::nullopt;
    // Example: 1900-01-01 is two days after 1899-12-30, so its serial is 2.
    double serial = static_cast<double>(daysFromCivil(signedYear, month, day) - daysFromCivil(1899, 12, 30));
    if (expect(text, at, 'T')) {
        int hour = 0;
        int minute = 0;
        double second = 0;
        if (!readDigits(text, at, 2, hour) || !expect(text, at, ':') || !readDigits(text, at, 2, minute) ||
            !expect(text, at, ':') || !readDecimal(text, at, second))
            return std::nullopt;
        // Hour 24 (the end of a day) and a 60th second (a leap second) pass. 12:00:00 adds 0.5.
        if (hour > 24 || minute > 59 || second >= 61)
            return std::nullopt;
        serial += (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    }
    if (at < text.size()) {
        // A time zone: "Z" or "+hh:mm" / "-hh:mm".
        int hours = 0;
        int minutes = 0;
        // The `++at` skips the sign. The length check makes "+hh:mm" the whole rest of the text.
        // The offset is read but never applied.
        if (!(text.substr(at) == "Z" || ((text[at] == '+' || text[at] == '-') && text.size() - at == 6 &&
                                         readDigits(text, ++at, 2, hours) && expect(text, at, ':') &&
                                         readDigits(text, at, 2, minutes))))
            return std::nullopt;
    }
    return serial;
}

std::optional<double> parseDuration(std::string_view text)
{
    size_t at = 0;
    const bool negative = expect(text, at, '-');
    // A bare "P" or "-P" has no parts.
    if (!expect(text, at, 'P') || at == text.size())
        return std::nullopt;
    double days = 0;
    bool inTime = false;
    bool any = false;
    while (at < text.size()) {
        if (!inTime && expect(text, at, 'T')) {
            inTime = true;
            if (at == text.size())
                return std::nullopt; // "PT" alone
            continue;
        }
        double amount = 0;
        // Each amount must be followed by its unit letter.
        if (!readDecimal(text, at, amount) || at == text.size())
            return std::nullopt;
        const char unit = text[at++];
        // Example: "-P1DT2H" gives 1 + 2/24, about 1.0833, which is then negated.
        if (!inTime && unit == 'D')
            days += amount;
        else if (inTime && unit == 'H')
            days += amount / 24;
        else if (inTime && unit == 'M')
            days += amount / 1440;
        else if (inTime && unit == 'S')
            days += amount / 86400;
        else
            return std::nullopt; // years and months, or a unit out of place
        any = true;
    }
    if (!any)
        return std::nullopt;
    return negative ? -days : days;
}

std::optional<bool> parseBoolean(std::string_view text)
{
    // Compared exactly: no case folding and no trimming of spaces.
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

} // namespace sw::ods::detail
