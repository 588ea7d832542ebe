// Days of the proleptic Gregorian calendar counted from 1970-01-01, both ways (the algorithms of
// H. Hinnant, "chrono-Compatible Low-Level Date Algorithms"): what day serials and ISO dates
// turn into each other through.
#pragma once

#include <cstdint>

namespace sw::excel {

// Days since 1970-01-01 of year-month-day (month 1-12, day 1-31).
//   daysFromCivil(2024, 1, 31) == 19753
[[nodiscard]] inline int64_t daysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year = 1970;
    int month = 1;
    int day = 1;
};

// The day `days` after 1970-01-01.
//   civilFromDays(19753) == {2024, 1, 31}
[[nodiscard]] inline CivilDate civilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    date.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2);
    return date;
}

} // namespace sw::excel
