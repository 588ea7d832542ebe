/*
 * Decides SQL column types from cells and writes each cell as text for the chosen type.
 * Spreadsheet cells are classified by their stored value and format traits into one bit of
 * ColumnInference::Seen each. Text-file cells go through spelledValue, which recognizes booleans,
 * clock times, calendar dates and plain numbers. ColumnInference ORs these bits across a column
 * and keeps the largest digit counts, and type() maps the final set of bits to one type, falling
 * to the default for any mix it does not list. fitsType checks a cell against a forced type, and
 * typedValue and typedSpelledValue write the value in the chosen type's canonical spelling.
 */
#include "convert/ColumnTypes.h"

#include "convert/sql/Names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

namespace sw::convert {
namespace {

using Kind = excel::FormatTraits::Kind;

// Typed columns hold a time as stored, to the millisecond, whatever its format shows: a format
// that shows seconds must not turn 23:59:59.6 into the next day.
constexpr bool kToTheMillisecond = true;

// Doubles hold every whole number up to 2^53 exactly.
constexpr double kLargestExactWhole = 9007199254740992.0;
// The least precision of a decimal column: 18 digits, the most a 64-bit integer holds in full.
constexpr int kDecimalPrecision = 18;

// A number shown with leading zeros, such as a zip code "02134": its digits are its meaning.
bool showsLeadingZeros(const std::string& text)
{
    const size_t at = !text.empty() && text.front() == '-' ? 1 : 0;
    // "02134" and "-07" count, since a zero is followed by another digit; "0", "0.5" and "10" do
    // not.
    return text.size() > at + 1 && text[at] == '0' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

bool isDateKind(Kind kind)
{
    return kind == Kind::Date || kind == Kind::DateTime;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads `count` digits at `at` as a number; false when they are not all digits.
bool readDigits(std::string_view text, size_t at, size_t count, int& value)
{
    // The bounds are checked first, so callers may pass positions past the end; at most four
    // digits are read, so value cannot overflow.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t k = at; k < at + count; ++k) {
        if (!isDigit(text[k]))
            return false;
        value = value * 10 + (text[k] - '0');
    }
    return true;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (1 to 3 places) as the whole of `text`.
bool isClock(std::string_view text)
{
    int hour = 0, minute = 0, second = 0;
    // readDigits bounds the hour, and the size check comes before text[2] is read, so a short
    // string such as "12" is refused without reading past its end.
    if (!readDigits(text, 0, 2, hour) || text.size() < 5 || text[2] != ':' ||
        !readDigits(text, 3, 2, minute) || hour > 23 || minute > 59)
        return false;
    if (text.size() == 5)
        return true;
    if (text[5] != ':' || !readDigits(text, 6, 2, second) || second > 59)
        return false;
    if (text.size() == 8)
        return true;
    int fraction = 0;
    // One to three fraction digits make a length of 10 to 12: "23:59:59.5" passes, while
    // "23:59:59." and "23:59:59.1234" fail.
    return text[8] == '.' && text.size() >= 10 && text.size() <= 12 &&
           readDigits(text, 9, text.size() - 9, fraction);
}

// "YYYY-MM-DD" or "YYYY/MM/DD", a day of the calendar, as the first ten characters of `text`.
bool isCalendarDate(std::string_view text)
{
    int year = 0, month = 0, day = 0;
    // text[7] must match text[4], so "2024-01/31" is refused.
    if (text.size() < 10 || !readDigits(text, 0, 4, year) || (text[4] != '-' && text[4] != '/') ||
        text[7] != text[4] || !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day) || year < 1 ||
        month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table allows 29 days in February, and the leap rule then decides: 1900-02-29 fails (a
    // multiple of 100, not of 400), while 2000-02-29 passes.
    return day <= kDays[month - 1] && (month != 2 || day <= 28 || leap);
}

} // namespace

std::optional<SpelledValue> spelledValue(std::string_view text)
{
    using Type = sql::ColumnType::Kind;
    // Only four- or five-letter texts are lowercased to test for a boolean.
    if (text.size() == 4 || text.size() == 5) {
        if (const std::string lower = sql::asciiLower(text); lower == "true" || lower == "false")
            return SpelledValue{Type::Boolean};
    }
    if (isClock(text))
        return SpelledValue{Type::Time};
    if (isCalendarDate(text)) {
        if (text.size() == 10)
            return SpelledValue{Type::Date};
        if ((text[10] == ' ' || text[10] == 'T') && isClock(text.substr(11)))
            return SpelledValue{Type::Timestamp};
        // A text that starts with a date but continues with anything other than a valid time is
        // refused outright, not tried as a number.
        return std::nullopt;
    }
    // Numbers: an optional "-", digits without leading zeros, and digits after a point.
    const size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    const size_t point = text.find('.');
    const std::string_view whole =
        text.substr(sign, point == std::string_view::npos ? text.npos : point - sign);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view digits) {
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
    };
    if (!allDigits(whole) || (whole.size() > 1 && whole.front() == '0') ||
        (point != std::string_view::npos && !allDigits(fraction)))
        return std::nullopt;
    // A whole part of "0" counts no integer digits, so "0.25" is {0, 2}, as decimalShape counts
    // 0.25.
    const int integerDigits = whole == "0" ? 0 : static_cast<int>(whole.size());
    // Up to 18 digits without a point fit a 64-bit integer; "1234567890123456789" (19 digits) is a
    // Decimal with 19 integer digits.
    if (point == std::string_view::npos && whole.size() <= 18)
        return SpelledValue{Type::BigInt, integerDigits, 0};
    return SpelledValue{Type::Decimal, integerDigits, static_cast<int>(fraction.size())};
}

void typedSpelledValue(std::string_view text, sql::ColumnType::Kind kind, std::string& out)
{
    using Type = sql::ColumnType::Kind;
    out.assign(text);
    if (kind == Type::Boolean) {
        // The text was already read as true or false, so its first letter decides.
        out = text.front() == 't' || text.front() == 'T' ? "1" : "0";
    } else if (kind == Type::Timestamp) {
        // A bare date gets midnight, and both separators are unified: "2024/01/31" gives
        // "2024-01-31 00:00", then ":00" is appended; "2024-01-31T13:05" has its 'T' replaced and
        // gains ":00"; any fraction of a second stays.
        if (out.size() == 10)
            out += " 00:00";
        out[4] = out[7] = '-';
        out[10] = ' ';
        if (out.size() == 16)
            out += ":00";
    } else if (kind == Type::Date) {
        // "2024/01/31" becomes "2024-01-31".
        out[4] = out[7] = '-';
    } else if (kind == Type::Time && out.size() == 5) {
        // "13:05" becomes "13:05:00"; longer times are kept as they are.
        out += ":00";
    }
}

std::optional<sql::ColumnType> columnTypeFromName(std::string_view name)
{
    using Type = sql::ColumnType::Kind;
    const std::string lower = sql::asciiLower(name);
    static const std::vector<std::pair<std::string_view, Type>> kNames = {
        {"text", Type::Text},          {"integer", Type::Integer}, {"int", Type::Integer},
        {"bigint", Type::BigInt},      {"float", Type::Float},     {"double", Type::Float},
        {"boolean", Type::Boolean},    {"date", Type::Date},       {"timestamp", Type::Timestamp},
        {"datetime", Type::Timestamp}, {"time", Type::Time}};
    for (const auto& [spelled, kind] : kNames) {
        if (lower == spelled)
            return sql::ColumnType{kind, 0, 0};
    }
    // decimal(P,S) or numeric(P,S): 1 <= P <= 1000, 0 <= S <= P.
    for (const std::string_view word : {"decimal(", "numeric("}) {
        if (!lower.starts_with(word) || !lower.ends_with(')'))
            continue;
        const std::string_view inside =
            std::string_view(lower).substr(word.size(), lower.size() - word.size() - 1);
        const size_t comma = inside.find(',');
        int precision = 0, scale = 0;
        const auto number = [](std::string_view digits, int& value) {
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return error == std::errc() && end == digits.data() + digits.size();
        };
        if (comma == std::string_view::npos || !number(inside.substr(0, comma), precision) ||
            !number(inside.substr(comma + 1), scale) || precision < 1 || precision > 1000 || scale < 0 ||
            scale > precision)
            return std::nullopt;
        return sql::ColumnType{Type::Decimal, precision, scale};
    }
    return std::nullopt;
}

bool fitsType(const excel::Cell& cell, sql::ColumnType::Kind kind, excel::DateSystem dates, bool spelled)
{
    using Type = sql::ColumnType::Kind;
    if (kind == Type::Text)
        return true;
    // A spelled cell must hold a string that spelledValue reads; any other value fails every type
    // but text.
    if (spelled) {
        const auto* text = std::get_if<std::string>(&cell.value);
        const std::optional<SpelledValue> value = text ? spelledValue(*text) : std::nullopt;
        if (!value)
            return false;
        switch (kind) {
        case Type::Integer:
        case Type::BigInt:
            // Integer columns take only spelled whole numbers of up to 18 digits; decimal and
            // float columns take whole numbers too; timestamp columns take a bare date, which
            // typedSpelledValue writes at midnight.
            return value->kind == Type::BigInt;
        case Type::Decimal:
        case Type::Float:
            return value->kind == Type::BigInt || value->kind == Type::Decimal;
        case Type::Timestamp:
            return value->kind == Type::Timestamp || value->kind == Type::Date;
        default:
            return value->kind == kind;
        }
    }
    if (kind == Type::Boolean)
        return std::holds_alternative<bool>(cell.value);
    const auto* number = std::get_if<double>(&cell.value);
    if (number == nullptr)
        return false;
    switch (kind) {
    case Type::Integer:
    case Type::BigInt:
        // Beyond ±2^53 a double no longer holds every whole number, so such values are refused.
        return *number == std::floor(*number) && std::fabs(*number) <= kLargestExactWhole;
    case Type::Date: {
        const auto time = calendarTimeOf(*number, dates, kToTheMillisecond);
        // A date must have no time even at millisecond precision: serial 45322 fits, 45322.5 does
        // not.
        return time && time->millisecond == 0;
    }
    case Type::Timestamp:
        return calendarTimeOf(*number, dates, kToTheMillisecond).has_value();
    case Type::Time:
        return timeOfDayOf(*number, kToTheMillisecond).has_value();
    default: // Decimal, Float
        // NaN and infinities fit no number column.
        return std::isfinite(*number);
    }
}

void ColumnInference::addSpelled(std::string_view text)
{
    using Type = sql::ColumnType::Kind;
    const std::optional<SpelledValue> value = spelledValue(text);
    if (!value) {
        // Any unrecognized text marks the column as text for good.
        m_seen |= Text;
        return;
    }
    switch (value->kind) {
    case Type::BigInt:
        m_seen |= Integer;
        break;
    case Type::Decimal:
        m_seen |= Decimal;
        break;
    case Type::Boolean:
        m_seen |= Boolean;
        break;
    case Type::Date:
        m_seen |= Date;
        break;
    case Type::Timestamp:
        m_seen |= Timestamp;
        break;
    // The only kind spelledValue can return besides those above is Time.
    default:
        m_seen |= Time;
        break;
    }
    // Booleans, dates and times carry zero digits, so they leave the counts as they are.
    m_integerDigits = std::max(m_integerDigits, value->integerDigits);
    m_fractionDigits = std::max(m_fractionDigits, value->fractionDigits);
}

ColumnInference::Seen ColumnInference::classify(const excel::Cell& cell, excel::FormatTraits traits,
                                                excel::DateSystem dates)
{
    // A boolean is Boolean whatever its format.
    if (std::holds_alternative<bool>(cell.value))
        return Boolean;
    const auto* number = std::get_if<double>(&cell.value);
    // Strings, errors and numbers under a Text format all make the column text.
    if (number == nullptr || traits.kind == Kind::Text)
        return Text;
    const double value = *number;
    if (isDateKind(traits.kind)) {
        const auto time = calendarTimeOf(value, dates, kToTheMillisecond);
        if (!time)
            return Text;
        // A serial under a date format that is no real day makes the column text; a Date format at
        // midnight gives Date, and anything else gives Timestamp.
        return traits.kind == Kind::Date && time->millisecond == 0 ? Date : Timestamp;
    }
    if (traits.kind == Kind::Time || traits.kind == Kind::Elapsed) {
        if (timeOfDayOf(value, kToTheMillisecond))
            return Time;
        // A time format over a number of days: a moment when it is a real day.
        return traits.kind == Kind::Time && calendarTimeOf(value, dates, kToTheMillisecond) ? Timestamp
                                                                                            : Text;
    }
    // Leading zeros are judged on the displayed text, since the stored double has none.
    if (showsLeadingZeros(cell.text))
        return Text;
    if (value == std::floor(value) && std::fabs(value) <= kLargestExactWhole)
        return Integer;
    return Decimal;
}

void ColumnInference::add(const excel::Cell& cell, excel::FormatTraits traits, excel::DateSystem dates)
{
    const Seen seen = classify(cell, traits, dates);
    m_seen |= seen;
    if (seen == Integer || seen == Decimal) {
        // classify returns Integer or Decimal only for a double, so std::get cannot fail here; the
        // format's places are kept to size the scale.
        const DecimalShape shape = decimalShape(std::get<double>(cell.value));
        m_integerDigits = std::max(m_integerDigits, shape.integerDigits);
        m_fractionDigits = std::max(m_fractionDigits, shape.fractionDigits);
        m_formatDecimals = std::max(m_formatDecimals, traits.decimals);
    }
}

sql::ColumnType ColumnInference::type(const sql::Dialect& dialect) const
{
    using Type = sql::ColumnType::Kind;
    // The switch matches the exact set of bits seen, so an empty set, any set with Text, and any
    // mix not listed (such as Integer | Date or Date | Time) take the default ColumnType.
    switch (m_seen) {
    case Integer:
        // Whole numbers shown with decimals (prices of whole dollars shown $5.00) are decimals:
        // next month's $5.99 must fit.
        if (m_formatDecimals == 0)
            return {Type::BigInt, 0, 0};
        [[fallthrough]];
    case Decimal:
    case Integer | Decimal: {
        if (dialect.hasUnboundedDecimal())
            return {Type::Decimal, 0, 0};
        // The places the formats show or the data needs, and room for a larger number of the
        // same kind in the next run of the same workbook.
        const int scale = std::max(m_fractionDigits, m_formatDecimals);
        // Integer digits 4 and scale 2 give max(6, 18) = DECIMAL(18,2); integer digits 20 and
        // scale 3 give DECIMAL(23,3).
        const int precision = std::max(m_integerDigits + scale, kDecimalPrecision);
        if (!dialect.decimalFits(precision, scale))
            return {Type::Float, 0, 0};
        return {Type::Decimal, precision, scale};
    }
    case Boolean:
        return {Type::Boolean, 0, 0};
    case Date:
        return {Type::Date, 0, 0};
    case Timestamp:
    // Dates mixed with timestamps make a timestamp column, the dates at midnight.
    case Date | Timestamp:
        return {Type::Timestamp, 0, 0};
    case Time:
        return {Type::Time, 0, 0};
    default:
        return {};
    }
}

void typedValue(const excel::Cell& cell, sql::ColumnType::Kind kind, excel::DateSystem dates,
                std::string& out)
{
    using Type = sql::ColumnType::Kind;
    out.clear();
    if (const auto* flag = std::get_if<bool>(&cell.value)) {
        // A boolean is written 1 or 0 whatever the column's kind.
        out += *flag ? '1' : '0';
        return;
    }
    // Any other cell must hold a double, as classify required when it chose a number, date or time
    // type; std::get throws otherwise.
    const double value = std::get<double>(cell.value);
    switch (kind) {
    case Type::Integer:
    case Type::BigInt: {
        char digits[24];
        // The value is whole and within 2^53, so the int64 cast is exact, and 24 characters hold
        // any int64 with its sign.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value)).ptr);
        return;
    }
    case Type::Decimal:
        appendPlainDecimal(out, value);
        return;
    case Type::Float:
        out += shortestDecimal(value);
        return;
    case Type::Date:
        // The dereference relies on the cell having been classified as a real day, so
        // calendarTimeOf gives a value.
        appendIsoDate(out, *calendarTimeOf(value, dates, kToTheMillisecond));
        return;
    case Type::Timestamp:
        appendIsoTimestamp(out, *calendarTimeOf(value, dates, kToTheMillisecond));
        return;
    case Type::Time:
        appendIsoTime(out, *timeOfDayOf(value, kToTheMillisecond));
        return;
    case Type::Text:
    case Type::Boolean:
        break;
    }
    // Text columns, and a non-boolean cell in a boolean column, fall through to the displayed
    // text.
    out += cell.text;
}

} // namespace sw::convert
