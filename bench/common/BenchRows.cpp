#include "BenchRows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sw::bench {

const char* const kTitles[kColumns] = {"Id",       "Price",  "Date",   "Updated", "Rate",  "Category",
                                       "Customer", "Active", "Amount", "Reading", "Count", "Balance"};

const char* const kFormatCodes[kColumns] = {
    "General", "#,##0.00", "m/d/yyyy", "yyyy\\-mm\\-dd\\ hh:mm:ss",
    "0.00%",   "General",  "General",  "General",
    "General", "General",  "0",        "[$$-409]#,##0.00;[Red]\\-[$$-409]#,##0.00"};

uint64_t RowSource::nextBits()
{
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 2685821657736338717ull;
}

BenchRow RowSource::next()
{
    // The draws in bench/xlsx's order, one statement each so the order is fixed.
    BenchRow row;
    row.id = m_id++;
    row.priceCents = below(10000000);
    row.date = 36526 + below(10000);
    row.stampDay = below(8000);
    row.stampSecond = below(86400);
    row.rateBasis = below(10000);
    row.category = below(kCategories);
    row.customer = below(kCustomers);
    row.active = below(2) != 0;
    row.reading = (static_cast<double>(nextBits() >> 11) / 9007199254740992.0 - 0.3) * 1000;
    row.count = below(1000000);
    row.balanceCents = below(2000000) - 500000;
    return row;
}

std::string categoryText(int category)
{
    return "Category " + std::to_string(category) + " & sons";
}

std::string customerText(int customer)
{
    return "Customer " + std::to_string(static_cast<int64_t>(customer) * 7919 % 1000003);
}

void appendInteger(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendGeneral(std::string& out, double value)
{
    constexpr int kWidth = 11;
    const double magnitude = value < 0 ? -value : value;
    int integerDigits = 1;
    for (double limit = 10; magnitude >= limit && integerDigits < 15; limit *= 10)
        ++integerDigits;
    char buffer[48];
    for (int places = std::max(0, kWidth - (value < 0 ? 1 : 0) - integerDigits - 1); places >= 0; --places) {
        const int length = std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
        if (length <= kWidth || places == 0) {
            std::string_view text(buffer, static_cast<size_t>(length));
            if (text.find('.') != std::string_view::npos) {
                while (text.back() == '0')
                    text.remove_suffix(1);
                if (text.back() == '.')
                    text.remove_suffix(1);
            }
            out += text == "-0" ? "0" : text;
            return;
        }
    }
}

namespace {

void appendTwoDigits(std::string& out, int64_t value)
{
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// Thousands separated by commas: 1234567 -> 1,234,567.
void appendThousands(std::string& out, int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = end - digits;
    for (auto i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

// The calendar date of a 1900-system serial from 61 on (days since 1899-12-30), by the
// days-to-civil algorithm of the proleptic Gregorian calendar.
Civil civil(int32_t serial)
{
    const int64_t z = serial - 25569 + 719468; // days since 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

void appendGrouped(std::string& out, int64_t cents)
{
    if (cents < 0) {
        out += '-';
        cents = -cents;
    }
    appendThousands(out, cents / 100);
    out += '.';
    appendTwoDigits(out, cents % 100);
}

void appendDate(std::string& out, int32_t serial)
{
    const Civil date = civil(serial);
    appendInteger(out, date.month);
    out += '/';
    appendInteger(out, date.day);
    out += '/';
    appendInteger(out, date.year);
}

void appendIsoDate(std::string& out, int32_t serial)
{
    const Civil date = civil(serial);
    appendInteger(out, date.year);
    out += '-';
    appendTwoDigits(out, date.month);
    out += '-';
    appendTwoDigits(out, date.day);
}

void appendTime(std::string& out, int32_t second)
{
    appendTwoDigits(out, second / 3600);
    out += ':';
    appendTwoDigits(out, second / 60 % 60);
    out += ':';
    appendTwoDigits(out, second % 60);
}

void appendPercent(std::string& out, int32_t basis)
{
    appendInteger(out, basis / 100);
    out += '.';
    appendTwoDigits(out, basis % 100);
    out += '%';
}

void appendCurrency(std::string& out, int64_t cents)
{
    if (cents < 0) {
        out += '-';
        cents = -cents;
    }
    out += '$';
    appendGrouped(out, cents);
}

} // namespace sw::bench
