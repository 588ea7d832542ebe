#include "convert/SqlWriter.h"

#include <gtest/gtest.h>

namespace sw::convert {
namespace {

struct DelimiterCase {
    std::string delimiter;
    std::string closing;
    friend void PrintTo(const DelimiterCase& c, std::ostream* os) { *os << '"' << c.delimiter << '"'; }
};

class ClosingDelimiterTest : public testing::TestWithParam<DelimiterCase> {};

TEST_P(ClosingDelimiterTest, PairsBracketsAndRepeatsEverythingElse)
{
    EXPECT_EQ(ClosingDelimiter(GetParam().delimiter), GetParam().closing);
}

INSTANTIATE_TEST_SUITE_P(Table, ClosingDelimiterTest,
                         testing::Values(DelimiterCase{"(", ")"}, DelimiterCase{"[", "]"}, DelimiterCase{"{", "}"},
                                         DelimiterCase{"<", ">"}, DelimiterCase{"'", "'"},
                                         DelimiterCase{"\"", "\""}, DelimiterCase{"`", "`"},
                                         DelimiterCase{"", ""}, DelimiterCase{"[[", "[["},
                                         DelimiterCase{"]", "]"}, DelimiterCase{"((", "(("}));

TEST(SqlWriterTest, WorkedExamplesLineForLine)
{
    // Two rows a b / c d, table Table1, sheet Sheet1.
    EXPECT_EQ(FormatCreateTable("Table1_Sheet1", "'", 2, true), "CREATE TABLE 'Table1_Sheet1' ('fld1' text,'fld2' text);");
    EXPECT_EQ(FormatInsert("Table1_Sheet1", "'", {"a", "b"}, true), "INSERT INTO 'Table1_Sheet1' VALUES ('a','b');");
    EXPECT_EQ(FormatInsert("Table1_Sheet1", "[", {"c", "d"}, false), "INSERT INTO [Table1_Sheet1] VALUES ('c','d')");
    EXPECT_EQ(FormatCreateTable("Table1", "", 2, false), "CREATE TABLE Table1 (fld1 text,fld2 text)");
    EXPECT_EQ(FormatInsert("Table1", "", {"a", "b"}, false), "INSERT INTO Table1 VALUES ('a','b')");
}

TEST(SqlWriterTest, DelimitersWrapEveryName)
{
    EXPECT_EQ(FormatCreateTable("Table1", "(", 1, false), "CREATE TABLE (Table1) ((fld1) text)");
    EXPECT_EQ(FormatInsert("Table1", "{", {"x"}, false), "INSERT INTO {Table1} VALUES ('x')");
    EXPECT_EQ(FormatInsert("Table1", "<", {"x"}, false), "INSERT INTO <Table1> VALUES ('x')");
    EXPECT_EQ(FormatCreateTable("T", "\"", 1, false), "CREATE TABLE \"T\" (\"fld1\" text)");
    EXPECT_EQ(FormatCreateTable("T", "`", 1, false), "CREATE TABLE `T` (`fld1` text)");
    EXPECT_EQ(FormatCreateTable("T", "[[", 1, false), "CREATE TABLE [[T[[ ([[fld1[[ text)");
    EXPECT_EQ(FormatInsert("Table1_Sales 2020", "'", {"x"}, false), "INSERT INTO 'Table1_Sales 2020' VALUES ('x')");
}

TEST(SqlWriterTest, EmptyNamesAndValues)
{
    EXPECT_EQ(FormatCreateTable("", "'", 1, false), "CREATE TABLE '' ('fld1' text)");
    EXPECT_EQ(FormatInsert("_Sheet1", "'", {""}, false), "INSERT INTO '_Sheet1' VALUES ('')");
    EXPECT_EQ(FormatInsert("T", "'", {"", "", ""}, false), "INSERT INTO 'T' VALUES ('','','')");
}

TEST(SqlWriterTest, TwelveFieldsInNumericOrder)
{
    const std::string line = FormatCreateTable("T", "", 12, true);
    EXPECT_EQ(line, "CREATE TABLE T (fld1 text,fld2 text,fld3 text,fld4 text,fld5 text,fld6 text,fld7 text,"
                    "fld8 text,fld9 text,fld10 text,fld11 text,fld12 text);");
}

TEST(SqlWriterTest, SemicolonEndsEveryLineExactlyOnceWhenOn)
{
    for (const bool semicolon : {false, true}) {
        for (const std::string& line : {FormatCreateTable("T", "'", 3, semicolon), FormatInsert("T", "'", {"a;"}, semicolon)}) {
            EXPECT_EQ(line.ends_with(");"), semicolon) << line;
            EXPECT_EQ(line.ends_with(";;"), false) << line;
        }
    }
}

TEST(SqlWriterTest, ApostrophesInValuesAreDoubled)
{
    EXPECT_EQ(FormatInsert("Table1", "<", {"O'Brien"}, true), "INSERT INTO <Table1> VALUES ('O''Brien');");
    EXPECT_EQ(FormatInsert("T", "'", {"'); DROP TABLE T; --"}, false),
              "INSERT INTO 'T' VALUES ('''); DROP TABLE T; --')");
    // Everything else passes unchanged: double quotes, backslashes, line breaks, non-ASCII text.
    EXPECT_EQ(FormatInsert("T", "'", {"a\"b\\c\r\nd\té€😀"}, false), "INSERT INTO 'T' VALUES ('a\"b\\c\r\nd\té€😀')");
}

struct NameCase {
    std::string name;
    std::string delimiter;
    std::string expected;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.delimiter << c.name; }
};

class DelimitNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(DelimitNameTest, ClosingDelimiterInsideNameIsDoubledForQuotingCharacters)
{
    EXPECT_EQ(DelimitName(GetParam().name, GetParam().delimiter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DelimitNameTest,
                         testing::Values(NameCase{"Table1_Bob's", "'", "'Table1_Bob''s'"},
                                         NameCase{"a\"b", "\"", "\"a\"\"b\""},
                                         NameCase{"a`b", "`", "`a``b`"},
                                         NameCase{"a]b[c", "[", "[a]]b[c]"},
                                         NameCase{"a'b", "\"", "\"a'b\""},
                                         NameCase{"a)b", "(", "(a)b)"},
                                         NameCase{"a>b", "<", "<a>b>"},
                                         NameCase{"a[[b", "[[", "[[a[[b[["},
                                         NameCase{"it's", "", "it's"}));

} // namespace
} // namespace sw::convert
