// Text files opened as one-sheet workbooks: names, separators by extension, encodings,
// quoted line breaks across the pieces the file is read in, the used range, the cells'
// values, and files past a worksheet's limits.
#include "convert/excel/csv/TextReader.h"

#include "convert/excel/ServerError.h"
#include "tests/support/SheetTexts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw::csv {
namespace {

using sw::test::Rows;
using sw::test::usedTexts;

// The units of `text` as bytes, little- or big-endian, after the byte order mark when
// `marked`: the text in UTF-16 from a u"" literal, in UTF-32 from a U"" literal.
template <typename Unit> std::string unitBytes(std::basic_string_view<Unit> text, bool bigEndian, bool marked)
{
    std::basic_string<Unit> units(text);
    if (marked)
        units.insert(units.begin(), Unit{0xFEFF});
    std::string bytes;
    for (const Unit unit : units) {
        for (size_t i = 0; i < sizeof(Unit); ++i) {
            const size_t shift = 8 * (bigEndian ? sizeof(Unit) - 1 - i : i);
            bytes += static_cast<char>((static_cast<uint32_t>(unit) >> shift) & 0xFF);
        }
    }
    return bytes;
}

// Text files keep what is written: nothing may be rendered.
class RefusingRenderer final : public excel::TextRenderer {
public:
    [[nodiscard]] std::string render(const excel::CellValue&, std::string_view,
                                     excel::DateSystem) const override
    {
        ADD_FAILURE() << "a text file's fields must not be rendered";
        return {};
    }
};

class TextReaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) { return m_dir.write(name, bytes); }

    std::unique_ptr<excel::Workbook> open(const std::string& name, const std::string& bytes)
    {
        return openTextWorkbook(write(name, bytes), m_renderer);
    }

    std::string failure(const std::string& path)
    {
        try {
            (void)openTextWorkbook(path, m_renderer);
        } catch (const excel::ServerError& error) {
            return error.what();
        }
        return "(no error)";
    }

    sw::test::TempDir m_dir;
    RefusingRenderer m_renderer;
};

TEST_F(TextReaderTest, OneWorksheetNamedAfterTheFile)
{
    auto book = open("orders 2024.csv", "a\n");
    EXPECT_EQ(book->name(), "orders 2024.csv");
    ASSERT_EQ(book->Worksheets().size(), 1u);
    EXPECT_EQ(book->Worksheets()[0], &book->ActiveSheet());
    EXPECT_EQ(book->ActiveSheet().name(), "orders 2024");
    EXPECT_EQ(&book->worksheetNamed("ORDERS 2024"), &book->ActiveSheet());

    // Tab names hold 31 characters; whole characters are kept ("é" is two bytes).
    auto longName = open("\xC3\xA9"
                         "234567890123456789012345678901234.csv",
                         "a\n");
    EXPECT_EQ(longName->ActiveSheet().name(), "\xC3\xA9"
                                              "234567890123456789012345678901");
}

TEST_F(TextReaderTest, TheExtensionChoosesTheSeparator)
{
    const std::string content = "a,b\tc\n";
    struct Case {
        const char* name;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"comma.csv", {{"a", "b\tc"}}}, {"upper.CSV", {{"a", "b\tc"}}}, {"tab.tsv", {{"a,b", "c"}}},
        {"tab.txt", {{"a,b", "c"}}},    {"upper.Txt", {{"a,b", "c"}}},
    };
    for (const Case& c : cases) {
        auto book = open(c.name, content);
        EXPECT_EQ(usedTexts(book->ActiveSheet()), c.rows) << c.name;
    }
    EXPECT_TRUE(isTextWorkbookName("/x/a.CSV"));
    EXPECT_TRUE(isTextWorkbookName("b.tsv"));
    EXPECT_TRUE(isTextWorkbookName("c.txt"));
    EXPECT_FALSE(isTextWorkbookName("d.xlsx"));
    EXPECT_FALSE(isTextWorkbookName("csv"));
    EXPECT_FALSE(isTextWorkbookName("e.csv.gz"));
}

TEST_F(TextReaderTest, FieldsAreTextCellsExactlyAsWritten)
{
    auto book = open("values.csv", "007,1e5,\"0012.50\",2024-01-02,TRUE,  x  ,\"multi\r\nline\"\n");
    excel::Worksheet& sheet = book->ActiveSheet();
    const std::vector<std::string> expected = {"007",  "1e5",   "0012.50",    "2024-01-02",
                                               "TRUE", "  x  ", "multi\nline"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const excel::Cell cell = sheet.cell(1, static_cast<int32_t>(i) + 1);
        EXPECT_EQ(cell.value, excel::CellValue(expected[i]));
        EXPECT_EQ(cell.text, expected[i]);
        EXPECT_EQ(cell.numberFormat, "General");
        EXPECT_EQ(sheet.cellText(1, static_cast<int32_t>(i) + 1), expected[i]);
    }
    EXPECT_EQ(sheet.cell(1, 8), excel::Cell{}); // past the row's end
    EXPECT_EQ(sheet.cell(2, 1), excel::Cell{}); // past the last row
    EXPECT_EQ(sheet.Cells(1, 1).Text(), "007");
}

TEST_F(TextReaderTest, TheUsedRangeRunsFromFirstToLastNonEmptyField)
{
    struct Case {
        const char* what;
        std::string content;
        std::string address;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"rows of different lengths",
         "a,b\nc,d,e,f\ng\n",
         "A1:D3",
         {{"a", "b", "", ""}, {"c", "d", "e", "f"}, {"g", "", "", ""}}},
        {"empty fields inside and at the end",
         "a,,c,,\n,,,,,,\nd\n",
         "A1:C3",
         {{"a", "", "c"}, {"", "", ""}, {"d", "", ""}}},
        {"blank first row and column", "\n,,x\n,y,,\n", "B2:C3", {{"", "x"}, {"y", ""}}},
        {"trailing blank lines and separators", "a\n\n\n,,,\n\n", "A1", {{"a"}}},
        {"quoted empty fields are empty", "\"\",x,\"\"\n", "B1", {{"x"}}},
        {"an empty file", "", "A1", {{""}}},
        {"a file of separators", ",,,\n,,\n", "A1", {{""}}},
    };
    for (const Case& c : cases) {
        auto book = open("used.csv", c.content);
        excel::Worksheet& sheet = book->ActiveSheet();
        EXPECT_EQ(sheet.UsedRange().address(), c.address) << c.what;
        EXPECT_EQ(usedTexts(sheet), c.rows) << c.what;
    }
}

TEST_F(TextReaderTest, EncodingsByMarkOrContent)
{
    const std::string cafe = "caf\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC"
                             "5";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBF"
                            "caf\xC3\xA9,\xE2\x82\xAC"
                            "5\r\n"},
        {"UTF-8 without mark", "caf\xC3\xA9,\xE2\x82\xAC"
                               "5\r\n"},
        {"Windows-1252", "caf\xE9,\x80"
                         "5\r\n"},
        {"UTF-16LE", std::string("\xFF\xFE"
                                 "c\0a\0f\0\xE9\0,\0\xAC\x20"
                                 "5\0\r\0\n\0",
                                 20)},
        {"UTF-16BE", std::string("\xFE\xFF\0c\0a\0f\0\xE9\0,\x20\xAC\0"
                                 "5\0\r\0\n",
                                 20)},
    };
    for (const Case& c : cases) {
        auto book = open("enc.csv", c.bytes);
        EXPECT_EQ(usedTexts(book->ActiveSheet()), (Rows{{cafe, euro}})) << c.what;
    }
}

TEST_F(TextReaderTest, TheSameTextInEveryEncodingGivesTheSameCells)
{
    // Two, three and four UTF-8 bytes (a surrogate pair in UTF-16), a quoted line break with
    // doubled quotes, CR LF line ends and a last line without one.
    const std::u16string_view utf16 = u"id,name,note\r\n1,caf\u00E9,\"say \"\"hi\"\"\r\nand bye\"\r\n"
                                      u"2,\u20AC5 \U0001F642,\"x\"";
    const std::u32string_view utf32 = U"id,name,note\r\n1,caf\u00E9,\"say \"\"hi\"\"\r\nand bye\"\r\n"
                                      U"2,\u20AC5 \U0001F642,\"x\"";
    const std::string utf8 = "id,name,note\r\n1,caf\xC3\xA9,\"say \"\"hi\"\"\r\nand bye\"\r\n"
                             "2,\xE2\x82\xAC"
                             "5 \xF0\x9F\x99\x82,\"x\"";
    const Rows expected = {{"id", "name", "note"},
                           {"1", "caf\xC3\xA9", "say \"hi\"\nand bye"},
                           {"2",
                            "\xE2\x82\xAC"
                            "5 \xF0\x9F\x99\x82",
                            "x"}};
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"UTF-8", utf8},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE with mark", unitBytes(utf16, false, true)},
        {"UTF-16BE with mark", unitBytes(utf16, true, true)},
        {"UTF-32LE with mark", unitBytes(utf32, false, true)},
        {"UTF-32BE with mark", unitBytes(utf32, true, true)},
        {"UTF-16LE without mark", unitBytes(utf16, false, false)},
        {"UTF-16BE without mark", unitBytes(utf16, true, false)},
    };
    for (const Case& c : cases) {
        auto book = open("same.csv", c.bytes);
        EXPECT_EQ(book->ActiveSheet().UsedRange().address(), "A1:C3") << c.what;
        EXPECT_EQ(usedTexts(book->ActiveSheet()), expected) << c.what;
    }
}

TEST_F(TextReaderTest, UnmarkedUtf16IsToldByTheStartAndReadToTheEnd)
{
    // The first 4 KiB are ASCII in UTF-16LE; past them the text is mostly U+4E2D, whose
    // bytes hold no NUL, and it is still read as UTF-16.
    std::u16string text;
    for (int i = 0; i < 400; ++i)
        text += u"row,1\r\n";
    for (int i = 0; i < 1000; ++i)
        text += u"\u4E2D";
    text += u",2\r\n";
    auto book = open("late.txt", unitBytes(std::u16string_view(text), false, false));
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.UsedRange().address(), "A1:A401");
    EXPECT_EQ(sheet.cellText(400, 1), "row,1");
    std::string middle;
    for (int i = 0; i < 1000; ++i)
        middle += "\xE4\xB8\xAD";
    EXPECT_EQ(sheet.cellText(401, 1), middle + ",2");
}

TEST_F(TextReaderTest, QuotedLineBreaksAcrossPiecesOfTheFile)
{
    // The pieces are 64 KiB: the CR of a quoted CR LF is the first piece's last byte and its
    // LF the second piece's first; the row after the field is the sheet's second row.
    std::string bytes = "\"" + std::string(65534, 'a') + "\r\n" + "b \"\"c\"\"\",x\r\ny,z";
    auto book = open("quoted.csv", bytes);
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.UsedRange().address(), "A1:B2");
    EXPECT_EQ(sheet.cellText(1, 1), std::string(65534, 'a') + "\nb \"c\"");
    EXPECT_EQ(sheet.cellText(1, 2), "x");
    EXPECT_EQ(sheet.cellText(2, 1), "y");
    EXPECT_EQ(sheet.cellText(2, 2), "z");

    // The same in UTF-16LE, where a surrogate pair straddles the boundary instead: the mark
    // and 32,766 units fill 65,534 bytes, so the high surrogate ends the first piece.
    std::u16string text = u"\"" + std::u16string(32765, u'a') + u"\U0001F642\r\n\"\"q\",x";
    auto utf16 = open("quoted16.csv", unitBytes(std::u16string_view(text), false, true));
    EXPECT_EQ(utf16->ActiveSheet().cellText(1, 1), std::string(32765, 'a') + "\xF0\x9F\x99\x82\n\"q");
    EXPECT_EQ(utf16->ActiveSheet().cellText(1, 2), "x");
}

TEST_F(TextReaderTest, ALateNonUtf8ByteReadsTheWholeFileAsWindows1252)
{
    // 100,000 lines of UTF-8 "é" (read in several pieces) and then one byte that is not UTF-8:
    // the file is Windows-1252 throughout, so the early "é" are two characters each.
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "\xC3\xA9\n";
    bytes += "\xE9\n";
    auto book = open("late.csv", bytes);
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.UsedRange().address(), "A1:A100001");
    EXPECT_EQ(sheet.cellText(1, 1), "\xC3\x83\xC2\xA9"); // "Ã©"
    EXPECT_EQ(sheet.cellText(100001, 1), "\xC3\xA9");    // "é"
}

TEST_F(TextReaderTest, ACharacterSplitBetweenPiecesOfTheFile)
{
    // The pieces are 64 KiB: put a three-byte character across the first boundary.
    std::string bytes(65535, 'a');
    bytes += "\xE2\x82\xAC,b\n";
    auto book = open("split.csv", bytes);
    EXPECT_EQ(book->ActiveSheet().cellText(1, 1), std::string(65535, 'a') + "\xE2\x82\xAC");
    EXPECT_EQ(book->ActiveSheet().cellText(1, 2), "b");
}

TEST_F(TextReaderTest, TrailingEmptyLinesAndFieldsCostNothing)
{
    std::string bytes = "a,b\n";
    bytes += std::string(2000000, '\n'); // past the last row a worksheet holds, but empty
    bytes += std::string(100000, ',');   // past the last column, but empty
    auto book = open("trailing.csv", bytes);
    EXPECT_EQ(book->ActiveSheet().UsedRange().address(), "A1:B1");
}

TEST_F(TextReaderTest, ContentPastTheSheetsLimits)
{
    const std::string rows = write("rows.csv", std::string(1048576, '\n') + "x\n");
    EXPECT_EQ(failure(rows),
              "\"" + rows +
                  "\" is not a workbook this program can read: it has text in row 1048577, past "
                  "the last row a worksheet holds (1048576).");
    auto lastRow = open("lastrow.csv", std::string(1048575, '\n') + "x\n");
    EXPECT_EQ(lastRow->ActiveSheet().UsedRange().address(), "A1048576");

    const std::string columns = write("columns.csv", "a\n" + std::string(16384, ',') + "x\n");
    EXPECT_EQ(failure(columns),
              "\"" + columns +
                  "\" is not a workbook this program can read: row 2 has text in column 16385, "
                  "past the last column a worksheet holds (16384).");
    auto lastColumn = open("lastcolumn.csv", std::string(16383, ',') + "x\n");
    EXPECT_EQ(lastColumn->ActiveSheet().UsedRange().address(), "XFD1");
}

TEST_F(TextReaderTest, AMissingFile)
{
    const std::string path = m_dir.file("missing.csv");
    EXPECT_EQ(failure(path), "Cannot open \"" + path + "\": the file does not exist.");
}

} // namespace
} // namespace sw::csv
