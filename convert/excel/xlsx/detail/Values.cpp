#include "convert/excel/xlsx/detail/Values.h"

#include "convert/excel/Calendar.h"
#include "convert/excel/Cell.h"
#include "convert/excel/common/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sw::xlsx::detail {
namespace {
using excel::daysFromCivil;

using excel::common::appendUtf8;
using excel::common::hexDigit;

// The code unit of an escape "_xHHHH_" at `at`, or -1.
int escapeAt(const std::string& text, size_t at)
{
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return -1;
    int unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view text, size_t& pos, size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool validDate(int y, int m, int d)
{
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kDays[static_cast<size_t>(m - 1)])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

// "HH:MM[:SS[.fff]]" at `pos` as a fraction of a day.
bool parseTime(std::string_view text, size_t& pos, double& fraction)
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!digits(text, pos, 2, hours) || pos >= text.size() || text[pos++] != ':' ||
        !digits(text, pos, 2, minutes))
        return false;
    double partSecond = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!digits(text, pos, 2, seconds))
            return false;
        if (pos < text.size() && text[pos] == '.') {
            const size_t start = pos;
            ++pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            std::from_chars(text.data() + start, text.data() + pos, partSecond);
        }
    }
    if (hours > 24 || minutes > 59 || seconds > 60)
        return false;
    fraction = (hours * 3600.0 + minutes * 60.0 + seconds + partSecond) / 86400.0;
    return true;
}

bool timeZoneOrEnd(std::string_view text, size_t pos)
{
    return pos == text.size() || text[pos] == 'Z' || text[pos] == '+' || text[pos] == '-';
}

} // namespace

void decodeEscapes(std::string& text)
{
    size_t at = text.find("_x");
    if (at == std::string::npos)
        return;
    std::string out(text, 0, at);
    while (at < text.size()) {
        const int unit = escapeAt(text, at);
        if (unit < 0) {
            out += text[at++];
            continue;
        }
        at += 7;
        uint32_t code = static_cast<uint32_t>(unit);
        if (unit >= 0xd800 && unit <= 0xdbff) {
            const int low = escapeAt(text, at);
            if (low >= 0xdc00 && low <= 0xdfff) {
                code = 0x10000 + ((static_cast<uint32_t>(unit) - 0xd800) << 10) +
                       (static_cast<uint32_t>(low) - 0xdc00);
                at += 7;
            } else {
                code = 0xfffd;
            }
        } else if ((unit >= 0xdc00 && unit <= 0xdfff) || unit == 0) {
            code = 0xfffd;
        }
        appendUtf8(out, code);
    }
    text = std::move(out);
}

std::optional<CellPosition> parseCellReference(std::string_view text)
{
    size_t pos = 0;
    int64_t column = 0;
    for (; pos < text.size() && pos < 3; ++pos) {
        const char letter =
            text[pos] >= 'a' && text[pos] <= 'z' ? static_cast<char>(text[pos] - 'a' + 'A') : text[pos];
        if (letter < 'A' || letter > 'Z')
            break;
        column = column * 26 + (letter - 'A' + 1);
    }
    int64_t row = 0;
    const size_t digitsStart = pos;
    while (pos < text.size() && pos - digitsStart < 7 && text[pos] >= '0' && text[pos] <= '9')
        row = row * 10 + (text[pos++] - '0');
    if (pos != text.size() || column == 0 || pos == digitsStart || row < 1 || row > excel::kMaxRows ||
        column > excel::kMaxColumns)
        return std::nullopt;
    return CellPosition{static_cast<int32_t>(row), static_cast<int32_t>(column)};
}

std::optional<double> parseNumber(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() ||
        !(text.front() == '-' || text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
        return std::nullopt; // refuses "inf", "nan" and the like
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Decimal> parseShortDecimal(std::string_view text)
{
    size_t pos = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        ++pos;
    int64_t mantissa = 0;
    int significant = 0;
    int scale = -1;
    bool anyDigit = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.' && scale < 0) {
            scale = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        if (mantissa != 0 || c != '0')
            ++significant;
        mantissa = mantissa * 10 + (c - '0');
        if (scale >= 0)
            ++scale;
        if (significant > 9 || scale > 9)
            return std::nullopt;
    }
    if (!anyDigit || (negative && mantissa == 0)) // "-0" keeps its sign only as a double
        return std::nullopt;
    return Decimal{static_cast<int32_t>(negative ? -mantissa : mantissa), scale < 0 ? 0 : scale};
}

double decimalValue(Decimal decimal)
{
    static constexpr std::array<double, 10> kPowers = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return static_cast<double>(decimal.mantissa) / kPowers[static_cast<size_t>(decimal.scale)];
}

std::optional<double> isoDateSerial(std::string_view text, excel::DateSystem dates)
{
    text = trimmed(text);
    size_t pos = 0;
    double fraction = 0;
    if (text.size() >= 3 && text[2] == ':') { // a time alone
        if (!parseTime(text, pos, fraction) || !timeZoneOrEnd(text, pos))
            return std::nullopt;
        return fraction;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    if (!digits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' ||
        !digits(text, pos, 2, month) || pos >= text.size() || text[pos++] != '-' ||
        !digits(text, pos, 2, day) || !validDate(year, month, day))
        return std::nullopt;
    if (pos < text.size() && text[pos] == 'T') {
        ++pos;
        if (!parseTime(text, pos, fraction))
            return std::nullopt;
    }
    if (!timeZoneOrEnd(text, pos))
        return std::nullopt;
    const int64_t days = daysFromCivil(year, month, day);
    double serial = 0;
    if (dates == excel::DateSystem::Date1904) {
        serial = static_cast<double>(days - daysFromCivil(1904, 1, 1));
    } else {
        serial = static_cast<double>(days - daysFromCivil(1899, 12, 31));
        if (days >= daysFromCivil(1900, 3, 1))
            serial += 1; // Excel's 1900-02-29
    }
    return serial + fraction;
}

} // namespace sw::xlsx::detail
