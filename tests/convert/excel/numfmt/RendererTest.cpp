// Display texts checked against case tables in tests/data/numfmt/*.tsv, one table per feature.
// Each row: format code (or builtin:<id>), value, expected text, optional 1904 date system.
// Values: a number; 'text for a text cell; TRUE or FALSE; #CODE for an error; (empty).
// Expected: "(empty)" for an empty text; |...| keeps leading or trailing spaces visible.
#include "convert/excel/numfmt/Renderer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sw::excel::CellValue;
using sw::excel::DateSystem;
using sw::excel::ErrorCode;
using sw::numfmt::Renderer;

struct Row {
    int line = 0;
    std::string code;
    CellValue value;
    std::string expected;
    DateSystem dates = DateSystem::Date1900;
};

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

CellValue parseValue(const std::string& s)
{
    if (s == "(empty)")
        return std::monostate{};
    if (s == "TRUE" || s == "FALSE")
        return s == "TRUE";
    if (!s.empty() && s[0] == '\'')
        return s.substr(1);
    if (!s.empty() && s[0] == '#')
        return ErrorCode{s};
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        throw std::runtime_error("bad value in table: " + s);
    return v;
}

std::string parseExpected(const std::string& s)
{
    if (s == "(empty)")
        return {};
    if (s.size() >= 2 && s.front() == '|' && s.back() == '|')
        return s.substr(1, s.size() - 2);
    return s;
}

std::vector<Row> loadTable(const std::string& name)
{
    const std::string path = std::string(SW_TEST_DATA) + "/numfmt/" + name;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<Row> rows;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line.starts_with("//"))
            continue;
        const auto f = splitTabs(line);
        if (f.size() < 3)
            throw std::runtime_error(path + ":" + std::to_string(n) +
                                     ": expected 3 or 4 tab-separated fields");
        Row r;
        r.line = n;
        r.code = f[0] == "(empty)" ? std::string() : f[0];
        if (r.code.starts_with("builtin:"))
            r.code = std::string(sw::numfmt::builtinFormatCode(std::stoi(r.code.substr(8))));
        r.value = parseValue(f[1]);
        r.expected = parseExpected(f[2]);
        if (f.size() > 3 && f[3] == "1904")
            r.dates = DateSystem::Date1904;
        rows.push_back(std::move(r));
    }
    return rows;
}

class CaseTable : public ::testing::TestWithParam<const char*> {};

TEST_P(CaseTable, RendersAsExcelShows)
{
    const auto rows = loadTable(GetParam());
    ASSERT_FALSE(rows.empty());
    Renderer renderer; // shared by all rows, so the format cache is exercised across codes
    std::string text = "stale text from an earlier cell";
    for (const Row& r : rows) {
        EXPECT_EQ(renderer.render(r.value, r.code, r.dates), r.expected)
            << GetParam() << ":" << r.line << "  code [" << r.code << "]";
        // The compiled path the workbook readers take gives the same text, replacing what the
        // string held.
        const auto compiled = renderer.compile(r.code);
        const sw::excel::FormatHandle format{r.code, compiled.get()};
        if (const double* number = std::get_if<double>(&r.value))
            renderer.renderNumber(*number, format, r.dates, text);
        else if (const std::string* value = std::get_if<std::string>(&r.value))
            renderer.renderText(*value, format, r.dates, text);
        else
            renderer.renderInto(r.value, format, r.dates, text);
        EXPECT_EQ(text, r.expected) << GetParam() << ":" << r.line << "  code [" << r.code << "] compiled";
    }
}

INSTANTIATE_TEST_SUITE_P(Numfmt, CaseTable,
                         ::testing::Values("general.tsv", "numbers.tsv", "scientific.tsv", "sections.tsv",
                                           "literals.tsv", "fractions.tsv", "dates.tsv", "times.tsv",
                                           "text.tsv", "builtin.tsv", "malformed.tsv"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(BuiltinFormatCode, GivesEnUsCodesAndGeneralForUnknownIds)
{
    EXPECT_EQ(sw::numfmt::builtinFormatCode(0), "General");
    EXPECT_EQ(sw::numfmt::builtinFormatCode(14), "m/d/yyyy");
    EXPECT_EQ(sw::numfmt::builtinFormatCode(22), "m/d/yyyy h:mm");
    EXPECT_EQ(sw::numfmt::builtinFormatCode(49), "@");
    EXPECT_EQ(sw::numfmt::builtinFormatCode(57), "m/d/yyyy"); // an East Asian date id
    EXPECT_EQ(sw::numfmt::builtinFormatCode(-1), "General");
    EXPECT_EQ(sw::numfmt::builtinFormatCode(164), "General"); // first custom id: not built in
}

TEST(Renderer, TellsWhatAFormatShowsOfANumber)
{
    using Kind = sw::excel::FormatTraits::Kind;
    const Renderer r;
    const std::vector<std::pair<std::string, sw::excel::FormatTraits>> cases = {
        {"General", {Kind::Number, false}},
        {"#,##0.00_);[Red](#,##0.00)", {Kind::Number, false, false, 2}},
        // Formats that may show a number with leading zeros, so that only its text tells.
        {"00000", {Kind::Number, false, true}},
        {"000-00-0000", {Kind::Number, false, true}},
        {"\"0\"0", {Kind::Number, false, true}},
        {"0.00;(00.00)", {Kind::Number, false, true, 2}},
        {"00 ?/?", {Kind::Number, false, true}},
        {"0.00%", {Kind::Number, false, false, 4}}, // of the value: 12.34% is 0.1234
        {"#,##0", {Kind::Number, false, false}},
        {"0.00E+00", {Kind::Number, false, false}}, // no places of a fixed point
        {"[$$-409]#,##0.00;[Red]\\-[$$-409]#,##0.00", {Kind::Number, false, false, 2}},
        {"#,##0.0,", {Kind::Number, false, false, 0}}, // thousands: 1.5 shows 1,500
        {"@", {Kind::Text, false}},
        {"m/d/yyyy", {Kind::Date, false}},
        {"[$-409]mmmm d, yyyy;@", {Kind::Date, false}},
        {"m/d/yyyy h:mm", {Kind::DateTime, false}},
        {"yyyy-mm-dd hh:mm:ss.000", {Kind::DateTime, true}},
        {"h:mm AM/PM", {Kind::Time, false}},
        {"mm:ss", {Kind::Time, false}}, // minutes, not months
        {"[h]:mm:ss", {Kind::Elapsed, false}},
        {"\"Day\" d", {Kind::Date, false}},
        {"\"hh:mm\" 0", {Kind::Number, false}},                     // letters in quotes are text
        {"[Red][<0]0.0;m/d/yyyy", {Kind::Number, false, false, 1}}, // the first section decides
    };
    for (const auto& [code, traits] : cases)
        EXPECT_EQ(r.formatTraits(code), traits) << code;
}

TEST(Renderer, SameCodeGivesSameTextWhenCodesAlternate)
{
    Renderer r;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.renderNumber(0.5, "0.0%"), "50.0%");
        EXPECT_EQ(r.renderNumber(0.5, "h:mm"), "12:00");
        EXPECT_EQ(r.renderNumber(0.5, std::string("0.0") + "%"), "50.0%"); // another buffer, same code
    }
}

// Random codes built from the format alphabet must never crash, hang or produce runaway text.
TEST(Renderer, SurvivesRandomCodes)
{
    const std::string alphabet = "0#?.,;%E+-e/@\"\\_*[]<>=$hmsdyAMP/: General123";
    const double values[] = {0, 1, -1, 0.5, -2.75, 45292.123, 1e10, -1e-7, 123456.789};
    std::mt19937 rng(12345);
    Renderer renderer;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000; ++i) {
        std::string code;
        const int len = static_cast<int>(rng() % 24);
        for (int j = 0; j < len; ++j)
            code += alphabet[rng() % alphabet.size()];
        for (double v : values) {
            const std::string text = renderer.renderNumber(v, code);
            ASSERT_LE(text.size(), 64 + 8 * code.size()) << "code [" << code << "] value " << v;
        }
        ASSERT_LE(renderer.render(std::string("txt"), code, DateSystem::Date1900).size(),
                  64 + 4 * code.size());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Extreme values and codes: huge fractions, thousands of placeholders or percent signs.
TEST(Renderer, SurvivesExtremeValuesAndCodes)
{
    const std::string nasty[] = {"# ????????\?/?????????",
                                 "?/?",
                                 "0/7",
                                 std::string(70000, '0'),
                                 "0." + std::string(5000, '#'),
                                 "0" + std::string(300, '%'),
                                 std::string(3000, ',') + "0",
                                 "0.0E+" + std::string(500, '0'),
                                 "[h]:mm:ss.000",
                                 "dddd mmmm yyyy",
                                 "General" + std::string(1000, ';')};
    const double values[] = {1e300,          -1e300, 1e-300, 4.9e-324, 1e15, 123456789.987654321,
                             0.999999999999, -0.5};
    Renderer renderer;
    for (const auto& code : nasty) {
        for (double v : values)
            EXPECT_LE(renderer.renderNumber(v, code).size(), 1000 + 2 * code.size())
                << code.substr(0, 20) << " " << v;
    }
    EXPECT_EQ(renderer.renderNumber(1e300, "# ?\?/??"), "1E+300"); // no fraction left to show
}

} // namespace
