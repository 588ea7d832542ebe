// The value texts of SpreadsheetML: escapes, references, numbers, ISO dates, part names.
#include "convert/excel/xlsx/detail/Values.h"
#include "convert/excel/common/StringPool.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sw::xlsx::detail {
namespace {

TEST(ValuesTest, EscapesDecodeToUtf8)
{
    // decodeEscapes rewrites in place. _x005F_ yields an underscore and the decoded text is not
    // rescanned, so the _x0041_ after it stays literal. A lone high surrogate and _x0000_ both
    // become the same replacement sequence, and forms without four hex digits or the closing
    // underscore stay as written.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a_x000D__x000A_b", "a\r\nb"},
        {"_x005F_x0041_", "_x0041_"},           // an escaped underscore keeps a literal escape
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {"_xD83D_x", "\xEF\xBF\xBD"
                     "x"}, // a lone high surrogate
        {"_x0000_", "\xEF\xBF\xBD"},
        {"_x00e9_", "\xC3\xA9"},
        {"_x12_ _xGGGG_ _x0041", "_x12_ _xGGGG_ _x0041"}, // not escapes
    };
    for (const auto& [input, expected] : cases) {
        std::string text = input;
        decodeEscapes(text);
        EXPECT_EQ(text, expected) << input;
    }
}

TEST(ValuesTest, CellReferences)
{
    // Columns count in base 26 from A=1, so AB is 1*26+2 = 28 and XFD is 24*676+6*26+4 = 16384,
    // the last column; lowercase letters are accepted.
    EXPECT_EQ(parseCellReference("A1")->column, 1);
    EXPECT_EQ(parseCellReference("XFD1048576")->column, 16384);
    EXPECT_EQ(parseCellReference("XFD1048576")->row, 1048576);
    EXPECT_EQ(parseCellReference("ab12")->column, 28);
    // Rejected: row 0, a column or row past XFD1048576, four letters, trailing text, $ markers and
    // blanks.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "AAAA1", "A1B", "$A$1", "A 1"})
        EXPECT_FALSE(parseCellReference(bad)) << bad;
}

TEST(ValuesTest, ShortDecimalsEqualTheParsedDouble)
{
    // Each accepted text's decimal must give exactly the double that parseNumber gives, including
    // 2.675 and 0.15, which no double holds exactly. Below, ten digits fail where 999999999
    // passes, ten decimal places fail where nine pass, and -0 is refused so its sign comes from
    // parseNumber.
    for (const char* text : {"0", "1", "-1", "0.1", "0.3", "1234.56", "-98765.4321", "0.000000001",
                             "999999999", "123456.789", "2.675", "0.15", "45351.5", "1.00"}) {
        const auto decimal = parseShortDecimal(text);
        ASSERT_TRUE(decimal) << text;
        EXPECT_EQ(decimalValue(*decimal), *parseNumber(text)) << text;
    }
    // Too long, exponents, signed zero and malformed texts take the double path or fail.
    for (const char* text : {"1234567890", "0.0000000001", "1E3", "-0", "", ".", "1.2.3", "+1", " 1"})
        EXPECT_FALSE(parseShortDecimal(text)) << text;
}

TEST(ValuesTest, Numbers)
{
    // Surrounding blanks and a leading + are accepted; overflow, INF, NaN, hex and comma decimals
    // are not.
    EXPECT_EQ(parseNumber("1.5E-3"), 0.0015);
    EXPECT_EQ(parseNumber(" -2.5e10 "), -2.5e10);
    EXPECT_EQ(parseNumber("+7"), 7.0);
    EXPECT_TRUE(std::signbit(*parseNumber("-0")));
    for (const char* bad : {"", "abc", "1,5", "INF", "NaN", "1e999", "0x10", "1 2"})
        EXPECT_FALSE(parseNumber(bad)) << bad;
}

TEST(ValuesTest, IsoDatesToSerials)
{
    using excel::DateSystem;
    // The 1904 system counts 1904-01-01 as 0, and 2024-02-29 falls 1462 below its 1900 serial; a
    // time alone is a fraction of a day, 18/24 = 0.75.
    const struct {
        const char* text;
        DateSystem dates;
        double serial;
    } cases[] = {
        {"1900-01-01", DateSystem::Date1900, 1},
        {"1900-02-28", DateSystem::Date1900, 59},
        {"1900-03-01", DateSystem::Date1900, 61}, // after Excel's 1900-02-29
        {"2024-02-29T12:00:00", DateSystem::Date1900, 45351.5},
        {"2024-02-29T06:00:00.000Z", DateSystem::Date1900, 45351.25},
        {"1904-01-01", DateSystem::Date1904, 0},
        {"2024-02-29", DateSystem::Date1904, 45351 - 1462},
        {"18:00:00", DateSystem::Date1900, 0.75},
    };
    // value_or(-1) turns a failed parse into a number that no case expects.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(isoDateSerial(c.text, c.dates).value_or(-1), c.serial) << c.text;
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-1-1", "yesterday", "2024-01-01T25:00:00", "2024-01-01X"})
        EXPECT_FALSE(isoDateSerial(bad, DateSystem::Date1900)) << bad;
}

TEST(ValuesTest, RelationshipTargetsResolve)
{
    // The relationships part lies in a _rels folder beside its source, and the empty name stands
    // for the package root.
    EXPECT_EQ(relationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(relationshipsPartOf(""), "_rels/.rels");
    EXPECT_EQ(resolveTarget("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(resolveTarget("xl/workbook.xml", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    // Targets resolve from the source's folder, or from the root after a leading slash, with . and
    // .. folded and %20 decoded; climbing above the root throws FileError.
    EXPECT_EQ(resolveTarget("xl/workbook.xml", "../other/./s%20x.xml"), "other/s x.xml");
    EXPECT_EQ(resolveTarget("", "xl/workbook.xml"), "xl/workbook.xml");
    EXPECT_THROW((void)resolveTarget("xl/workbook.xml", "../../x.xml"), FileError);
    // typeName keeps the last path segment, so Strict relationship URIs give the same names.
    EXPECT_EQ(typeName("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"), "worksheet");
}

TEST(ValuesTest, StringPoolKeepsStringsAcrossBlocks)
{
    excel::common::StringPool store;
    const std::string big(3u << 20, 'x'); // larger than a block
    const uint32_t empty = store.add("");
    const uint32_t first = store.add("first");
    const uint32_t large = store.add(big);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 200000; ++i) // about 2 MiB: spills into further blocks
        ids.push_back(store.add("string " + std::to_string(i)));
    // The gets come only after all adds, so earlier ids must stay readable once later blocks
    // exist.
    EXPECT_EQ(store.get(empty), "");
    EXPECT_EQ(store.get(first), "first");
    EXPECT_EQ(store.get(large), big);
    EXPECT_EQ(store.get(ids[0]), "string 0");
    EXPECT_EQ(store.get(ids[123456]), "string 123456");
    EXPECT_EQ(store.get(ids.back()), "string 199999");
}

} // namespace
} // namespace sw::xlsx::detail
