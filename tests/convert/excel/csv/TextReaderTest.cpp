// Text files opened as one-sheet workbooks: names, separators by extension, encodings,
// the used range, the cells' values, and files past a worksheet's limits.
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

// Text files keep what is written: nothing may be rendered.
class RefusingRenderer final : public excel::TextRenderer {
public:
    [[nodiscard]] std::string render(const excel::CellValue&, std::string_view, excel::DateSystem) const override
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
    auto longName = open("\xC3\xA9" "234567890123456789012345678901234.csv", "a\n");
    EXPECT_EQ(longName->ActiveSheet().name(), "\xC3\xA9" "234567890123456789012345678901");
}

TEST_F(TextReaderTest, TheExtensionChoosesTheSeparator)
{
    const std::string content = "a,b\tc\n";
    struct Case {
        const char* name;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"comma.csv", {{"a", "b\tc"}}},
        {"upper.CSV", {{"a", "b\tc"}}},
        {"tab.tsv", {{"a,b", "c"}}},
        {"tab.txt", {{"a,b", "c"}}},
        {"upper.Txt", {{"a,b", "c"}}},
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
    const std::vector<std::string> expected = {"007", "1e5", "0012.50", "2024-01-02", "TRUE", "  x  ", "multi\nline"};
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
        {"rows of different lengths", "a,b\nc,d,e,f\ng\n", "A1:D3",
         {{"a", "b", "", ""}, {"c", "d", "e", "f"}, {"g", "", "", ""}}},
        {"empty fields inside and at the end", "a,,c,,\n,,,,,,\nd\n", "A1:C3",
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
    const std::string euro = "\xE2\x82\xAC" "5";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" "caf\xC3\xA9,\xE2\x82\xAC" "5\r\n"},
        {"UTF-8 without mark", "caf\xC3\xA9,\xE2\x82\xAC" "5\r\n"},
        {"Windows-1252", "caf\xE9,\x80" "5\r\n"},
        {"UTF-16LE", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0,\0\xAC\x20" "5\0\r\0\n\0", 20)},
        {"UTF-16BE", std::string("\xFE\xFF\0c\0a\0f\0\xE9\0,\x20\xAC\0" "5\0\r\0\n", 20)},
    };
    for (const Case& c : cases) {
        auto book = open("enc.csv", c.bytes);
        EXPECT_EQ(usedTexts(book->ActiveSheet()), (Rows{{cafe, euro}})) << c.what;
    }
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
    EXPECT_EQ(failure(rows), "\"" + rows +
                                 "\" is not a workbook this program can read: it has text in row 1048577, past "
                                 "the last row a worksheet holds (1048576).");
    auto lastRow = open("lastrow.csv", std::string(1048575, '\n') + "x\n");
    EXPECT_EQ(lastRow->ActiveSheet().UsedRange().address(), "A1048576");

    const std::string columns = write("columns.csv", "a\n" + std::string(16384, ',') + "x\n");
    EXPECT_EQ(failure(columns), "\"" + columns +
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
