// The typed values of cells: numbers, dates, durations and booleans as the file writes them.
#include "convert/excel/ods/detail/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sw::ods::detail {
namespace {

// A text and the value the parser should give for it; an empty optional means the text must be
// refused. The date and duration tests reuse it, with the value as a day serial or a count of
// days.
struct NumberCase {
    std::string text;
    std::optional<double> expected;
};

TEST(ValuesTest, Numbers)
{
    // Accepted: an optional sign, an exponent in either case, spaces around the number and a
    // trailing point. Refused: empty text, a decimal comma, hex, lowercase nan or inf, an exponent
    // without digits and a doubled sign.
    const std::vector<NumberCase> cases = {
        {"0", 0.0},   {"1234.5", 1234.5}, {"-0.25", -0.25}, {"+3", 3.0}, {"1E-3", 0.001}, {"2.5e2", 250.0},
        {" 7 ", 7.0}, {"1.", 1.0},        {"", {}},         {"abc", {}}, {"1,5", {}},     {"0x10", {}},
        {"nan", {}},  {"inf", {}},        {"1e", {}},       {"--1", {}},
    };
    // Two optionals compare equal only when both are empty or both hold equal doubles, so each
    // accepted text must give exactly the listed value.
    for (const NumberCase& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.expected) << c.text;
    // Uppercase "INF" and "-INF" parse to infinities of either sign, while lowercase "inf" is
    // refused above.
    EXPECT_TRUE(std::isinf(*parseNumber("INF")));
    EXPECT_LT(*parseNumber("-INF"), 0);
}

// Serials count days from 1899-12-30, so 1899-12-31 is 1 and earlier dates go negative. The zone
// suffix, "Z" or "+02:00", leaves the clock time as written. Times need seconds and a "T"
// separator.
TEST(ValuesTest, DatesAsSerialsFrom18991230)
{
    // Serials as a spreadsheet shows them for these dates (checked by hand: 1900-03-01 is
    // 61, 2024-02-29 is 45351).
    const std::vector<NumberCase> cases = {
        {"1899-12-30", 0.0},
        {"1899-12-31", 1.0},
        {"1900-03-01", 61.0},
        {"2000-01-01", 36526.0},
        {"2024-02-29", 45351.0},
        {"2024-02-29T12:00:00", 45351.5},
        {"2024-02-29T06:00:00.5", 45351.25 + 0.5 / 86400},
        {"2024-02-29T18:00:00Z", 45351.75},
        {"2024-02-29T18:00:00+02:00", 45351.75},
        {"1800-01-01", -36522.0},
        {"2023-02-29", {}},
        {"2024-13-01", {}},
        {"2024-1-01", {}},
        {"24-01-01", {}},
        {"2024-01-01T25:00:00", {}},
        {"2024-01-01T10:00", {}},
        {"2024-01-01 10:00:00", {}},
        {"2024-01-01Tx", {}},
        {"", {}},
    };
    for (const NumberCase& c : cases) {
        const auto serial = parseDate(c.text);
        // ASSERT stops the loop before an empty result is dereferenced. EXPECT_DOUBLE_EQ then
        // allows a few units of rounding for fractional times, such as "T06:00:00.5" giving 45351
        // + 0.25 + 0.5/86400.
        ASSERT_EQ(serial.has_value(), c.expected.has_value()) << c.text;
        if (serial) {
            EXPECT_DOUBLE_EQ(*serial, *c.expected) << c.text;
        }
    }
}

TEST(ValuesTest, DurationsAsDays)
{
    // Durations come out in days. For example, P1DT6H is 1 + 6/24 = 1.25 and PT90M is 90/1440.
    // Years and months are refused, as are a D after the T, a number with no unit and a bare "P"
    // or "PT".
    const std::vector<NumberCase> cases = {
        {"PT12H", 0.5},
        {"PT13H30M00S", 13.5 / 24},
        {"PT36H00M00S", 1.5},
        {"P1DT6H", 1.25},
        {"-PT6H", -0.25},
        {"PT0.5S", 0.5 / 86400},
        {"P2D", 2.0},
        {"PT90M", 90.0 / 1440},
        {"P", {}},
        {"PT", {}},
        {"P1Y", {}},
        {"P1M", {}},
        {"PT1D", {}},
        {"12:00:00", {}},
        {"PT1H2", {}},
        {"", {}},
    };
    for (const NumberCase& c : cases) {
        const auto days = parseDuration(c.text);
        ASSERT_EQ(days.has_value(), c.expected.has_value()) << c.text;
        if (days) {
            EXPECT_DOUBLE_EQ(*days, *c.expected) << c.text;
        }
    }
}

// Only lowercase "true"/"false" and "1"/"0" are accepted; any other spelling, or empty text, gives
// no value.
TEST(ValuesTest, Booleans)
{
    EXPECT_EQ(parseBoolean("true"), true);
    EXPECT_EQ(parseBoolean("1"), true);
    EXPECT_EQ(parseBoolean("false"), false);
    EXPECT_EQ(parseBoolean("0"), false);
    EXPECT_EQ(parseBoolean("TRUE"), std::nullopt);
    EXPECT_EQ(parseBoolean(""), std::nullopt);
}

} // namespace
} // namespace sw::ods::detail
