// Date, time and elapsed-time rendering of day serials in the 1900 and 1904 date systems.
// The 1900 system keeps the old leap-year error: serial 60 is 29 February 1900 and serial 0
// is "January 0, 1900", so weekdays before March 1900 are one day off from the calendar.
#include "convert/excel/numfmt/Render.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace sw::numfmt::detail {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// First serial past 31 December 9999.
constexpr double kEndSerial1900 = 2958466;
constexpr int64_t kDays1904After1900 = 1462;

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// Proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), static_cast<int>(m), static_cast<int>(d)};
}

// The calendar date of a 1900-system day serial, with its leap-year error.
CivilDate dateOf1900Serial(int64_t serial)
{
    if (serial == 0)
        return {1900, 1, 0};
    if (serial == 60)
        return {1900, 2, 29};
    constexpr int64_t kSerialZeroFrom1970 = -25569; // 1899-12-30
    return civilFromDays(kSerialZeroFrom1970 + serial + (serial < 60 ? 1 : 0));
}

// `v` in decimal, with leading zeros up to `width` digits.
void appendPaddedWide(int64_t v, int width, TextOut& out)
{
    if (v >= 0 && v < 10000 && width <= 4) { // four-digit years, most elapsed times
        const int length = std::max(v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1, width);
        char* digits = out.extend(static_cast<size_t>(length));
        for (int i = length - 1; i >= 0; --i, v /= 10)
            digits[i] = static_cast<char>('0' + v % 10);
        return;
    }
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (auto n = res.ptr - buf; n < width; ++n)
        out += '0';
    out.append(buf, res.ptr);
}

// The same, kept small enough to inline for the one- and two-digit fields of nearly every cell.
inline void appendPadded(int64_t v, int width, TextOut& out)
{
    if (v >= 0 && v < 100 && width <= 2) {
        if (v < 10 && width < 2) {
            out += static_cast<char>('0' + v);
        } else {
            char* digits = out.extend(2);
            digits[0] = static_cast<char>('0' + v / 10);
            digits[1] = static_cast<char>('0' + v % 10);
        }
        return;
    }
    appendPaddedWide(v, width, out);
}

constexpr int64_t kUnitsPerSecond[] = {1, 10, 100, 1000};

struct TimeParts {
    int64_t days = 0;    // whole days after rounding
    int64_t units = 0;   // time of day in units of 10^-subSecondDigits seconds
    int64_t seconds = 0; // time of day in whole seconds
};

// `value` >= 0 and below the end of the calendar, so the casts below truncate as floor would.
TimeParts splitSerial(double value, int subSecondDigits)
{
    TimeParts t;
    const int64_t unitsPerSecond = kUnitsPerSecond[subSecondDigits];
    const int64_t unitsPerDay = 86400 * unitsPerSecond;
    t.days = static_cast<int64_t>(value);
    // Round to the smallest unit shown; 23:59:59.6 becomes midnight of the next day.
    t.units =
        static_cast<int64_t>((value - static_cast<double>(t.days)) * static_cast<double>(unitsPerDay) + 0.5);
    if (t.units >= unitsPerDay) {
        t.units -= unitsPerDay;
        ++t.days;
    }
    t.seconds = subSecondDigits == 0 ? t.units : t.units / unitsPerSecond;
    return t;
}

} // namespace

bool appendDateTime(const Section& s, double value, excel::DateSystem dates, TextOut& out)
{
    const bool is1904 = dates == excel::DateSystem::Date1904;
    const double end = is1904 ? kEndSerial1900 - kDays1904After1900 : kEndSerial1900;
    if (!(value >= 0) || value >= end)
        return false;
    const TimeParts t = splitSerial(value, s.subSecondDigits);
    if (static_cast<double>(t.days) >= end)
        return false;
    const int64_t serial1900 = is1904 ? t.days + kDays1904After1900 : t.days;
    const CivilDate date = dateOf1900Serial(serial1900);
    const int weekday = static_cast<int>((serial1900 + 6) % 7); // serial 1 is a Sunday
    const int64_t seconds = t.seconds;
    const int64_t hour = seconds / 3600;
    const int64_t minute = seconds / 60 % 60;
    const int64_t second = seconds % 60;
    const int64_t totalSeconds = t.days * 86400 + seconds;

    for (const Token& tok : s.tokens) {
        switch (tok.kind) {
        case TokenKind::Literal:
            out += tok.text;
            break;
        case TokenKind::Year: {
            const int64_t year = date.year + (tok.ch == 'b' ? 543 : 0);
            if (tok.width == 4)
                appendPadded(year, 4, out);
            else
                appendPadded(year % 100, 2, out);
            break;
        }
        case TokenKind::Month:
            if (tok.width <= 2)
                appendPadded(date.month, tok.width, out);
            else if (tok.width == 3)
                out += kMonths[static_cast<size_t>(date.month - 1)].substr(0, 3);
            else if (tok.width == 4)
                out += kMonths[static_cast<size_t>(date.month - 1)];
            else
                out += kMonths[static_cast<size_t>(date.month - 1)][0];
            break;
        case TokenKind::Day:
            if (tok.width <= 2)
                appendPadded(date.day, tok.width, out);
            else if (tok.width == 3)
                out += kWeekdays[static_cast<size_t>(weekday)].substr(0, 3);
            else
                out += kWeekdays[static_cast<size_t>(weekday)];
            break;
        case TokenKind::Hour: {
            int64_t h = hour;
            if (s.twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            appendPadded(h, tok.width, out);
            break;
        }
        case TokenKind::Minute:
            appendPadded(minute, tok.width, out);
            break;
        case TokenKind::Second:
            appendPadded(second, tok.width, out);
            break;
        case TokenKind::SubSecond: {
            int64_t sub = t.units % kUnitsPerSecond[s.subSecondDigits];
            for (int i = tok.width; i < s.subSecondDigits; ++i)
                sub /= 10;
            out += '.';
            appendPadded(sub, tok.width, out);
            break;
        }
        case TokenKind::AmPm: {
            // AM/PM shows in capitals however the code writes it; A/P keeps the code's letters.
            const bool pm = hour >= 12;
            if (tok.width == 2)
                out += pm ? std::string_view("PM") : std::string_view("AM");
            else
                out += pm ? tok.text[2] : tok.text[0];
            break;
        }
        case TokenKind::Elapsed: {
            const int64_t total = tok.ch == 'h'   ? totalSeconds / 3600
                                  : tok.ch == 'm' ? totalSeconds / 60
                                                  : totalSeconds;
            appendPadded(total, tok.width, out);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace sw::numfmt::detail
