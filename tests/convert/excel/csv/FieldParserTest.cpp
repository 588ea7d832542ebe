// Splitting text into fields and rows: RFC 4180 quoting and the lenient cases spreadsheets
// accept, whatever the pieces the text comes in.
#include "convert/excel/csv/detail/FieldParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw::csv::detail {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class RecordingSink final : public FieldSink {
public:
    void field(std::string_view text) override { m_row.emplace_back(text); }
    void endRow() override
    {
        rows.push_back(m_row);
        m_row.clear();
    }
    Rows rows;

private:
    std::vector<std::string> m_row;
};

Rows parse(const std::string& text, char delimiter, size_t pieceSize)
{
    RecordingSink sink;
    FieldParser parser(delimiter, sink);
    for (size_t at = 0; at < text.size(); at += pieceSize)
        parser.feed(std::string_view(text).substr(at, pieceSize));
    parser.finish();
    return sink.rows;
}

struct Case {
    const char* what;
    std::string text;
    char delimiter;
    Rows rows;
};

const std::vector<Case> kCases = {
    {"plain rows", "a,b,c\n1,2,3\n", ',', {{"a", "b", "c"}, {"1", "2", "3"}}},
    {"no line end at the end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
    {"CR LF line ends", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
    {"CR line ends", "a,b\rc,d\r", ',', {{"a", "b"}, {"c", "d"}}},
    {"mixed line ends", "a\r\nb\nc\rd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
    {"blank lines are rows of one empty field", "a\n\n\r\n\rb\n", ',', {{"a"}, {""}, {""}, {""}, {"b"}}},
    {"empty fields between, before and after", ",a,,b,\n", ',', {{"", "a", "", "b", ""}}},
    {"only a separator", ",", ',', {{"", ""}}},
    {"written as is: spaces, zeros, dates",
     " 007 ,0012.50,1e5,2024-01-02,=1+1\n",
     ',',
     {{" 007 ", "0012.50", "1e5", "2024-01-02", "=1+1"}}},
    {"quoted separator", "\"a,b\",c\n", ',', {{"a,b", "c"}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", ',', {{"say \"hi\"", "\""}}},
    {"quoted empty field", "\"\",x\n", ',', {{"", "x"}}},
    {"quoted LF", "\"two\nlines\",x\n", ',', {{"two\nlines", "x"}}},
    {"quoted CR LF and CR become LF", "\"a\r\nb\rc\"\r\n", ',', {{"a\nb\nc"}}},
    {"text after the closing quote is kept", "\"ab\"c,d\n", ',', {{"abc", "d"}}},
    {"a quote inside an unquoted field", "a\"b,c\"\n", ',', {{"a\"b", "c\""}}},
    {"a space before a quote makes it unquoted", " \"a\",b\n", ',', {{" \"a\"", "b"}}},
    {"an unclosed quote runs to the end", "\"abc\ndef,g\n", ',', {{"abc\ndef,g\n"}}},
    {"doubled quotes and a quoted LF", "\"a \"\"b\"\"\nc\",d\n", ',', {{"a \"b\"\nc", "d"}}},
    {"doubled quotes and a quoted CR LF", "\"a \"\"b\"\"\r\nc\",d\r\n", ',', {{"a \"b\"\nc", "d"}}},
    {"a doubled quote on each side of a quoted line break", "\"\"\"\r\n\"\"\"\r\n", ',', {{"\"\n\""}}},
    {"such a field last, without a line end", "x,\"a \"\"b\"\"\r\nc\"", ',', {{"x", "a \"b\"\nc"}}},
    {"such a field closing with a doubled quote", "x,\"a\r\n\"\"\"", ',', {{"x", "a\n\""}}},
    {"quoted line breaks keep the row: the next line is the next row",
     "\"1\n2\",x\r\ny,\"3\r\n\r\n4\"\nz\n",
     ',',
     {{"1\n2", "x"}, {"y", "3\n\n4"}, {"z"}}},
    {"a quoted field of line breaks only", "\"\r\n\n\r\",x\n", ',', {{"\n\n\n", "x"}}},
    {"an unclosed quote after doubled quotes and a line break",
     "a,\"b \"\"c\"\"\r\nd",
     ',',
     {{"a", "b \"c\"\nd"}}},
    {"an unclosed quote at the very end", "a,\"", ',', {{"a", ""}}},
    {"an unclosed quote ending in a doubled quote", "a,\"b\"\"", ',', {{"a", "b\""}}},
    {"quoted line break and tab in a tab-separated row", "\"a\tb\r\nc\"\td\r\n", '\t', {{"a\tb\nc", "d"}}},
    {"tabs separate, commas do not", "a,b\tc\n\"d\te\"\tf\n", '\t', {{"a,b", "c"}, {"d\te", "f"}}},
    {"nothing at all", "", ',', {}},
    {"a single line end", "\n", ',', {{""}}},
    {"UTF-8 passes through", "caf\xC3\xA9,\xE2\x82\xAC\n", ',', {{"caf\xC3\xA9", "\xE2\x82\xAC"}}},
};

TEST(FieldParserTest, SplitsFieldsAndRowsInPiecesOfAnySize)
{
    for (const Case& c : kCases) {
        for (const size_t pieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}})
            EXPECT_EQ(parse(c.text, c.delimiter, pieceSize), c.rows) << c.what << ", pieces of " << pieceSize;
    }
}

} // namespace
} // namespace sw::csv::detail
