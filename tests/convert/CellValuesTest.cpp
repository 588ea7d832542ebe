/*
 * Tests the cell value conversions. These cover day serials to calendar times under both date
 * systems, and shortest and plain decimal texts with their digit shapes. They also cover a cell's
 * text in displayed, raw and ISO modes, column type inference from formatted cells and from plain
 * texts, type names, and the canonical texts written for typed values. A randomized check runs
 * 200,000 generated values plus fixed hard cases through plainDecimal and decimalShape against
 * printf's %.15g. InferenceTest feeds each named case's cells into one ColumnInference and checks
 * the MySQL type, plus an unsized PostgreSQL NUMERIC for decimals and floats.
 */
#include "convert/CellValues.h"
#include "convert/ColumnTypes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

namespace sw::convert {
namespace {
using excel::DateSystem;
using Kind = excel::FormatTraits::Kind;
using Type = sql::ColumnType::Kind;

// Formats a serial as an ISO timestamp, or as the word none when calendarTimeOf returns no value,
// so invalid serials compare as text.
std::string isoOf(double serial, DateSystem dates = DateSystem::Date1900, bool subSeconds = false)
{
    const auto time = calendarTimeOf(serial, dates, subSeconds);
    return time ? isoTimestamp(*time) : "none";
}

TEST(CellValuesTest, DaySerialsAsCalendarTimes)
{
    // The 1900 system counts a 29 February 1900 that never was: serials 1-59 are one day
    // further on than from 61 on.
    EXPECT_EQ(isoOf(1), "1900-01-01 00:00:00");
    EXPECT_EQ(isoOf(59), "1900-02-28 00:00:00");
    EXPECT_EQ(isoOf(60), "none");
    EXPECT_EQ(isoOf(61), "1900-03-01 00:00:00");
    // Serials 0 and below give no calendar time in the 1900 system, while 0 is valid in the 1904
    // system below.
    EXPECT_EQ(isoOf(0), "none");
    EXPECT_EQ(isoOf(-1), "none");
    EXPECT_EQ(isoOf(45322.5), "2024-01-31 12:00:00");
    // 2958465.999988426 is 86399 seconds into its day, the last whole second that converts;
    // 2958466 starts a day with no calendar time.
    EXPECT_EQ(isoOf(2958465.999988426), "9999-12-31 23:59:59");
    EXPECT_EQ(isoOf(2958466), "none");
    EXPECT_EQ(isoOf(0, DateSystem::Date1904), "1904-01-01 00:00:00");
    // 43860 in the 1904 system lands on the same day as 45322 in the 1900 system, since 45322 -
    // 43860 = 1462 days separate them.
    EXPECT_EQ(isoOf(43860, DateSystem::Date1904), "2024-01-31 00:00:00");
    // Rounded to the second unless the format shows fractions; a day's last half second carries.
    EXPECT_EQ(isoOf(45322.25 + 0.25 / 86400), "2024-01-31 06:00:00");
    EXPECT_EQ(isoOf(45322.25 + 0.25 / 86400, DateSystem::Date1900, true), "2024-01-31 06:00:00.250");
    // 0.0000001 day is about 0.009 seconds before midnight, so rounding to the second carries into
    // the next day.
    EXPECT_EQ(isoOf(45322.9999999), "2024-02-01 00:00:00");
    // isoDate keeps only the date part of the same calendar time.
    EXPECT_EQ(isoDate(*calendarTimeOf(45322, DateSystem::Date1900, false)), "2024-01-31");
}

TEST(CellValuesTest, ShortestDecimals)
{
    // Up to 15 significant digits print as given; above that only 15 are kept and the rest become
    // zeros; 1e21 and 1.5e-12 switch to exponent form, while 1e15 and 0.000001 do not.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1, "0.1"},
        {1080.1875, "1080.1875"},
        {-5, "-5"},
        {1e15, "1000000000000000"},
        {123456789012345680, "123456789012346000"}, // 15 significant digits
        {1e21, "1e+21"},
        {1.5e-12, "1.5e-12"},
        {0.000001, "0.000001"},
        {0, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(shortestDecimal(value), text) << value;
    // plainDecimal never uses an exponent, so 1e21 is written with all 22 digits.
    EXPECT_EQ(plainDecimal(1e21), "1000000000000000000000");
    EXPECT_EQ(plainDecimal(1.5e-3), "0.0015");
    EXPECT_EQ(decimalShape(1080.1875).integerDigits, 4);
    EXPECT_EQ(decimalShape(1080.1875).fractionDigits, 4);
    // A value below one has zero integer digits; the leading 0 is not counted.
    EXPECT_EQ(decimalShape(0.05).integerDigits, 0);
    EXPECT_EQ(decimalShape(0.05).fractionDigits, 2);
    // Whole numbers: as many integer digits as their shortest decimal shows.
    for (const double whole : {0.0, 7.0, -10.0, 99999.0, -123456789012345.0, 999999999999999.0, 1e15, 1e20})
        EXPECT_EQ(decimalShape(whole).integerDigits, static_cast<int>(plainDecimal(std::fabs(whole)).size()))
            << whole;
}

// Plain decimals are the value to 15 significant digits, with no fraction digit to spare, and
// their shape counts their digits: for prices, values of few and of many digits, near powers of
// ten, and tiny ones.
TEST(CellValuesTest, PlainDecimalsAreTheValueToFifteenDigitsInTheFewestDigits)
{
    // A fixed seed makes any failure repeat with the same values.
    std::mt19937_64 random(20261213);
    // Hand-picked values near rounding edges and powers of ten, the smallest subnormal, and sums
    // such as 0.1 + 0.2 whose binary result is not the decimal sum.
    std::vector<double> values = {0.1,
                                  0.3,
                                  2.675,
                                  1.005,
                                  99.99999999999999,
                                  0.9999999999999999,
                                  123456789012345.6,
                                  12345678901234.56,
                                  1e-7,
                                  5e-324,
                                  -0.015,
                                  1e15 - 0.5,
                                  999999999999999.9,
                                  1e15,
                                  123456789012345680.0,
                                  0.1 + 0.2,
                                  3975180.7199999997};
    for (int i = 0; i < 100'000; ++i) {
        // Each round adds two values. One is a signed integer of up to 14 digits divided by 10 to
        // a power from 0 to 11. The other is a 53-bit random mantissa scaled by 2 to a power from
        // -70 to 9, covering tiny and large magnitudes.
        const int places = static_cast<int>(random() % 12);
        const auto digits = static_cast<int64_t>(random() % 100'000'000'000'000);
        values.push_back((i % 2 != 0 ? -1.0 : 1.0) * static_cast<double>(digits) / std::pow(10.0, places));
        values.push_back(
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70));
    }
    for (const double value : values) {
        const std::string text = plainDecimal(value);
        char rounded[64];
        // The reference is %.15g rounding; plainDecimal's text must parse back to exactly the same
        // double.
        std::snprintf(rounded, sizeof rounded, "%.15g", value);
        double back = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
        // The whole text must parse, not just a prefix.
        ASSERT_TRUE(error == std::errc() && end == text.data() + text.size() &&
                    back == std::strtod(rounded, nullptr))
            << text << " for " << rounded;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // The sign is skipped so the digit counts cover only the magnitude.
        const std::string_view magnitude = std::string_view(text).substr(value < 0 ? 1 : 0);
        const size_t point = magnitude.find('.');
        const int fraction =
            point == std::string_view::npos ? 0 : static_cast<int>(magnitude.size() - point - 1);
        // A text with a fraction must not end in 0, which rules out padding such as 0.30.
        ASSERT_TRUE(fraction == 0 || text.back() != '0') << text;
        const std::string_view whole = magnitude.substr(0, point);
        ASSERT_EQ(decimalShape(value).fractionDigits, fraction) << text;
        // A lone 0 before the point counts as zero integer digits, matching decimalShape(0.05)
        // above.
        ASSERT_EQ(decimalShape(value).integerDigits, whole == "0" ? 0 : static_cast<int>(whole.size()))
            << text;
    }
    // These doubles' shortest round-trip texts have more digits; 15-digit rounding gives the short
    // forms a sheet shows.
    EXPECT_EQ(plainDecimal(3975180.7199999997), "3975180.72");
    EXPECT_EQ(plainDecimal(0.1 + 0.2), "0.3");
}

TEST(CellValuesTest, TextOfACellInEachMode)
{
    // A cell is built from its stored value, its format code and its displayed text, in that
    // order.
    const excel::Cell price{45322.5, "m/d/yyyy h:mm", "1/31/2024 12:00"};
    const excel::FormatTraits dateTime{Kind::DateTime, false};
    EXPECT_EQ(textOf(price, ValueMode::Displayed, dateTime, DateSystem::Date1900), "1/31/2024 12:00");
    // Raw mode writes the stored serial as a shortest decimal, ignoring the date format.
    EXPECT_EQ(textOf(price, ValueMode::Raw, dateTime, DateSystem::Date1900), "45322.5");
    EXPECT_EQ(textOf(price, ValueMode::Iso, dateTime, DateSystem::Date1900), "2024-01-31 12:00:00");
    const excel::Cell time{0.375, "h:mm", "9:00"};
    // A time-only kind gives just the time of day in ISO mode: 0.375 day is 9 hours.
    EXPECT_EQ(textOf(time, ValueMode::Iso, {Kind::Time, false}, DateSystem::Date1900), "09:00:00");
    const excel::Cell leap{60.0, "m/d/yyyy", "2/29/1900"};
    // Serial 60 has no calendar time, so ISO mode falls back to the raw number.
    EXPECT_EQ(textOf(leap, ValueMode::Iso, {Kind::Date, false}, DateSystem::Date1900), "60");
    EXPECT_EQ(textOf({true, "General", "TRUE"}, ValueMode::Raw, {}, DateSystem::Date1900), "TRUE");
    EXPECT_EQ(textOf({excel::ErrorCode{"#N/A"}, "General", "#N/A"}, ValueMode::Raw, {}, DateSystem::Date1900),
              "#N/A");
    // Raw mode ignores the percent format, so 12.5% stays 0.125.
    EXPECT_EQ(textOf({0.125, "0.0%", "12.5%"}, ValueMode::Raw, {}, DateSystem::Date1900), "0.125");
    // Durations in one form, whatever their length.
    for (const auto& [days, iso] : std::vector<std::pair<double, std::string>>{
             {0.25, "06:00:00"}, {1.5, "36:00:00"}, {-0.5, "-12:00:00"}, {5.0, "120:00:00"}})
        EXPECT_EQ(
            textOf({days, "[h]:mm:ss", ""}, ValueMode::Iso, {Kind::Elapsed, false}, DateSystem::Date1900),
            iso);
}

// One cell of an inference case: what it stores, what its format shows, what it displays.
struct InferCell {
    // What the cell stores: a number, boolean, text or error code in these cases.
    excel::CellValue value;
    // Kind of the cell's number format; Number unless a case says otherwise.
    Kind format = Kind::Number;
    std::string text;
    int decimals = 0; // places the format shows
};

// A named rule, its cells in column order, the type expected for MySQL, and the date system the
// serials are read under.
struct InferCase {
    // Used as the generated test name, so each rule must be unique and made of letters, digits and
    // underscores.
    std::string rule;
    std::vector<InferCell> cells;
    sql::ColumnType expected;
    DateSystem dates = DateSystem::Date1900;
};

class InferenceTest : public testing::TestWithParam<InferCase> {};

TEST_P(InferenceTest, EveryCellDecides)
{
    ColumnInference column;
    for (const InferCell& cell : GetParam().cells)
        column.add({cell.value, "", cell.text}, {cell.format, false, false, cell.decimals}, GetParam().dates);
    // Cases written with {} expect a default-constructed ColumnType from type().
    EXPECT_EQ(column.type(sql::Dialect(sql::DialectId::Mysql)), GetParam().expected);
    // PostgreSQL's NUMERIC takes any decimal exactly.
    const sql::ColumnType postgres = column.type(sql::Dialect(sql::DialectId::Postgresql));
    // Only cases typed as decimal or float check the PostgreSQL type.
    if (GetParam().expected.kind == Type::Decimal || GetParam().expected.kind == Type::Float) {
        EXPECT_EQ(postgres, (sql::ColumnType{Type::Decimal, 0, 0}));
    }
}

// 9007199254740992 is 2 to the 53 and stays BigInt, while the next double above it needs
// DECIMAL(18,0). In scale_of_the_format_or_the_data the scale is 3, the largest of the format's 3
// and the data's 2, and 15 integer digits plus 3 fit 18. In precision_past_18, 1e18 has 19 integer
// digits, so 19 + 3 gives 22. Leading zeros, elapsed times past a day, serial 60, negative dates,
// mixed numbers and booleans, text and errors all give the default type.
INSTANTIATE_TEST_SUITE_P(
    Rules, InferenceTest,
    testing::Values(
        InferCase{
            "whole_numbers", {{1.0, Kind::Number, "1"}, {-20.0, Kind::Number, "-20"}}, {Type::BigInt, 0, 0}},
        // Whole prices shown with cents: next month's 5.99 must fit.
        InferCase{"whole_numbers_shown_with_decimals",
                  {{5.0, Kind::Number, "$5.00", 2}, {12.0, Kind::Number, "$12.00", 2}},
                  {Type::Decimal, 18, 2}},
        InferCase{"past_32_bits",
                  {{1.0, Kind::Number, "1"}, {3e9, Kind::Number, "3000000000"}},
                  {Type::BigInt, 0, 0}},
        InferCase{"at_2_to_53", {{9007199254740992.0, Kind::Number, "9.0072E+15"}}, {Type::BigInt, 0, 0}},
        InferCase{"past_2_to_53", {{9007199254740994.0, Kind::Number, "9.0072E+15"}}, {Type::Decimal, 18, 0}},
        InferCase{"leading_zeros", {{2134.0, Kind::Number, "02134"}, {90210.0, Kind::Number, "90210"}}, {}},
        InferCase{"formatted_as_text", {{123.0, Kind::Text, "123"}}, {}},
        InferCase{
            "decimals_sized_from_all",
            {{1080.19, Kind::Number, "$1,080.19"}, {0.125, Kind::Number, "12.5%"}, {7.0, Kind::Number, "7"}},
            {Type::Decimal, 18, 3}},
        InferCase{"scale_of_the_format_or_the_data",
                  {{1.5, Kind::Number, "1.500", 3},
                   {0.25, Kind::Number, "0.3", 1},
                   {123456789012345.0, Kind::Number, "1"}},
                  {Type::Decimal, 18, 3}},
        InferCase{"precision_past_18",
                  {{123456789012345.0, Kind::Number, "1"},
                   {0.125, Kind::Number, "0.125"},
                   {1e18, Kind::Number, "1E+18"}},
                  {Type::Decimal, 22, 3}},
        InferCase{"too_wide_for_decimal",
                  {{1e300, Kind::Number, "1E+300"}, {0.5, Kind::Number, "0.5"}},
                  {Type::Float, 0, 0}},
        InferCase{"dates",
                  {{45322.0, Kind::Date, "1/31/2024"}, {61.0, Kind::Date, "3/1/1900"}},
                  {Type::Date, 0, 0}},
        InferCase{"date_holding_a_time",
                  {{45322.0, Kind::Date, "1/31/2024"}, {45322.5, Kind::Date, "1/31/2024"}},
                  {Type::Timestamp, 0, 0}},
        InferCase{"date_times", {{45322.5, Kind::DateTime, "1/31/2024 12:00"}}, {Type::Timestamp, 0, 0}},
        InferCase{
            "times_of_day", {{0.375, Kind::Time, "9:00"}, {0.0, Kind::Time, "0:00"}}, {Type::Time, 0, 0}},
        InferCase{"time_just_before_midnight_shown_in_seconds",
                  {{1 - 0.4 / 86400, Kind::Time, "00:00:00"}},
                  {Type::Time, 0, 0}},
        InferCase{"elapsed_past_a_day", {{0.5, Kind::Elapsed, "12:00"}, {1.5, Kind::Elapsed, "36:00"}}, {}},
        InferCase{"leap_day_1900", {{45322.0, Kind::Date, "1/31/2024"}, {60.0, Kind::Date, "2/29/1900"}}, {}},
        InferCase{"negative_date", {{-1.0, Kind::Date, "########"}}, {}},
        InferCase{"date_1904", {{0.0, Kind::Date, "1/1/1904"}}, {Type::Date, 0, 0}, DateSystem::Date1904},
        InferCase{"booleans",
                  {{true, Kind::Number, "TRUE"}, {false, Kind::Number, "FALSE"}},
                  {Type::Boolean, 0, 0}},
        InferCase{"numbers_and_booleans", {{1.0, Kind::Number, "1"}, {true, Kind::Number, "TRUE"}}, {}},
        InferCase{
            "one_text_keeps_text", {{1.0, Kind::Number, "1"}, {std::string("a"), Kind::Number, "a"}}, {}},
        InferCase{
            "error_cell", {{1.0, Kind::Number, "1"}, {excel::ErrorCode{"#N/A"}, Kind::Number, "#N/A"}}, {}},
        InferCase{"no_cells", {}, {}}),
    [](const testing::TestParamInfo<InferCase>& info) { return info.param.rule; });

// A text file's texts: a type only where the characters say it without doubt or loss.
TEST(SpelledValueTest, TypesOnlyWhatIsUnambiguous)
{
    // 2024/02/29 is a leap day and accepted, while 2023-02-29 is refused, so day validity depends
    // on the year; a 19-digit integer is typed Decimal, not BigInt.
    const std::vector<std::pair<std::string, std::optional<Type>>> cases = {
        {"42", Type::BigInt},
        {"-7", Type::BigInt},
        {"0", Type::BigInt},
        {"3.10", Type::Decimal},
        {"-0.5", Type::Decimal},
        {"1234567890123456789", Type::Decimal},
        {"TRUE", Type::Boolean},
        {"false", Type::Boolean},
        {"2024-01-31", Type::Date},
        {"2024/02/29", Type::Date},
        {"2024-01-31 13:05", Type::Timestamp},
        {"2024-01-31T13:05:00.25", Type::Timestamp},
        {"23:59:59.600", Type::Time},
        {"13:05", Type::Time},
        // Kept text: leading zeros, signs, separators, currency, exponents, impossible days,
        // more than milliseconds, blanks, other date orders.
        {"02134", std::nullopt},
        {"+5", std::nullopt},
        {"1,200", std::nullopt},
        {"$5.00", std::nullopt},
        {"1e5", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"12:00:00.1234", std::nullopt},
        {"24:00", std::nullopt},
        {" 12", std::nullopt},
        {"01/31/2024", std::nullopt},
        {"2024-01-31x", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& [text, kind] : cases) {
        const std::optional<SpelledValue> value = spelledValue(text);
        EXPECT_EQ(value ? std::optional<Type>(value->kind) : std::nullopt, kind) << text;
    }
    // The sign is not counted but trailing zeros are: 123.4500 has 3 integer and 4 fraction
    // digits.
    EXPECT_EQ(spelledValue("-123.4500")->integerDigits, 3);
    EXPECT_EQ(spelledValue("-123.4500")->fractionDigits, 4);
    // out starts as stale so the check shows typedSpelledValue replaces its contents.
    const auto canonical = [](std::string_view text, Type kind) {
        std::string out = "stale";
        typedSpelledValue(text, kind, out);
        return out;
    };
    // A date read as a timestamp gets midnight, its slashes become dashes, and a T separator
    // becomes a space.
    EXPECT_EQ(canonical("2024/01/31", Type::Timestamp), "2024-01-31 00:00:00");
    EXPECT_EQ(canonical("2024-01-31T13:05", Type::Timestamp), "2024-01-31 13:05:00");
    EXPECT_EQ(canonical("2024/01/31", Type::Date), "2024-01-31");
    EXPECT_EQ(canonical("13:05", Type::Time), "13:05:00");
    // Booleans are written as 0 or 1, whatever the case of their spelling.
    EXPECT_EQ(canonical("False", Type::Boolean), "0");
    EXPECT_EQ(canonical("12", Type::Decimal), "12");

    ColumnInference prices;
    prices.addSpelled("12");
    prices.addSpelled("3.10");
    // 12 and 3.10 give DECIMAL(18,2): the scale comes from the two fraction digits of 3.10,
    // trailing zero included.
    EXPECT_EQ(prices.type(sql::Dialect(sql::DialectId::Mysql)), (sql::ColumnType{Type::Decimal, 18, 2}));
    ColumnInference zips;
    zips.addSpelled("90210");
    zips.addSpelled("02134");
    // One text with a leading zero keeps the whole column text, even after a number that would
    // type on its own.
    EXPECT_TRUE(zips.isText());
}

TEST(ColumnTypeNamesTest, TypeOptionsSpellTypesPlainly)
{
    // Names are matched regardless of case: numeric gives a Decimal with its precision and scale,
    // and datetime gives a Timestamp.
    EXPECT_EQ(columnTypeFromName("BIGINT"), (sql::ColumnType{Type::BigInt, 0, 0}));
    EXPECT_EQ(columnTypeFromName("numeric(12,2)"), (sql::ColumnType{Type::Decimal, 12, 2}));
    EXPECT_EQ(columnTypeFromName("datetime"), (sql::ColumnType{Type::Timestamp, 0, 0}));
    // Refused: decimal without a size, a scale above the precision, zero precision, a non-numeric
    // scale, an unknown name and an empty string.
    for (const char* wrong : {"decimal", "decimal(2,3)", "decimal(0,0)", "decimal(5,x)", "varchar", ""})
        EXPECT_EQ(columnTypeFromName(wrong), std::nullopt) << wrong;
}

TEST(TypedValueTest, CanonicalTexts)
{
    // Fills a stale string through typedValue to show it is replaced; the cell has empty format
    // and display texts.
    const auto value = [](excel::CellValue v, Type type) {
        std::string text = "stale";
        typedValue({v, "", ""}, type, DateSystem::Date1900, text);
        return text;
    };
    EXPECT_EQ(value(3e9, Type::BigInt), "3000000000");
    EXPECT_EQ(value(1080.19, Type::Decimal), "1080.19");
    EXPECT_EQ(value(1e21, Type::Decimal), "1000000000000000000000");
    // A Float value may use an exponent, unlike Decimal, which spells 1e21 out in full.
    EXPECT_EQ(value(1e300, Type::Float), "1e+300");
    // true is written as 1.
    EXPECT_EQ(value(true, Type::Boolean), "1");
    EXPECT_EQ(value(3975180.7199999997, Type::Decimal), "3975180.72"); // 15 digits, as the sheet shows
    // A whole serial read as a timestamp gets midnight.
    EXPECT_EQ(value(45322.0, Type::Timestamp), "2024-01-31 00:00:00");
    // Times as stored, to the millisecond, whatever the format shows.
    EXPECT_EQ(value(45322.75 + 0.5 / 86400, Type::Timestamp), "2024-01-31 18:00:00.500");
    // 0.999988425925926 day is 86399 seconds, so no fraction is written, while half a second is
    // kept as .500 below.
    EXPECT_EQ(value(0.999988425925926, Type::Time), "23:59:59");
    EXPECT_EQ(value(0.5 + 0.5 / 86400, Type::Time), "12:00:00.500");
    // 0.4 seconds before midnight stays 23:59:59.600 and does not carry into the next day, unlike
    // the rounding to whole seconds in DaySerialsAsCalendarTimes.
    EXPECT_EQ(value(1 - 0.4 / 86400, Type::Time), "23:59:59.600");
}

} // namespace
} // namespace sw::convert
