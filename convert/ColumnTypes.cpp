#include "convert/ColumnTypes.h"

#include <charconv>
#include <cmath>
#include <variant>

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
    return text.size() > at + 1 && text[at] == '0' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

bool isDateKind(Kind kind)
{
    return kind == Kind::Date || kind == Kind::DateTime;
}

} // namespace

ColumnInference::Seen ColumnInference::classify(const excel::Cell& cell, excel::FormatTraits traits,
                                                excel::DateSystem dates)
{
    if (std::holds_alternative<bool>(cell.value))
        return Boolean;
    const auto* number = std::get_if<double>(&cell.value);
    if (number == nullptr || traits.kind == Kind::Text)
        return Text;
    const double value = *number;
    if (isDateKind(traits.kind)) {
        const auto time = calendarTimeOf(value, dates, kToTheMillisecond);
        if (!time)
            return Text;
        return traits.kind == Kind::Date && time->millisecond == 0 ? Date : Timestamp;
    }
    if (traits.kind == Kind::Time || traits.kind == Kind::Elapsed) {
        if (timeOfDayOf(value, kToTheMillisecond))
            return Time;
        // A time format over a number of days: a moment when it is a real day.
        return traits.kind == Kind::Time && calendarTimeOf(value, dates, kToTheMillisecond) ? Timestamp
                                                                                            : Text;
    }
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
        const DecimalShape shape = decimalShape(std::get<double>(cell.value));
        m_integerDigits = std::max(m_integerDigits, shape.integerDigits);
        m_fractionDigits = std::max(m_fractionDigits, shape.fractionDigits);
        m_formatDecimals = std::max(m_formatDecimals, traits.decimals);
    }
}

sql::ColumnType ColumnInference::type(const sql::Dialect& dialect) const
{
    using Type = sql::ColumnType::Kind;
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
    case Date | Timestamp:
        return {Type::Timestamp, 0, 0};
    case Time:
        return {Type::Time, 0, 0};
    default:
        return {};
    }
}

void typedValue(const excel::Cell& cell, sql::ColumnType::Kind kind, excel::DateSystem dates, std::string& out)
{
    using Type = sql::ColumnType::Kind;
    out.clear();
    if (const auto* flag = std::get_if<bool>(&cell.value)) {
        out += *flag ? '1' : '0';
        return;
    }
    const double value = std::get<double>(cell.value);
    switch (kind) {
    case Type::Integer:
    case Type::BigInt: {
        char digits[24];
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
    out += cell.text;
}

} // namespace sw::convert
