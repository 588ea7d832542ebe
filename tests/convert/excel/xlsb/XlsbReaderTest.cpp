// Reading binary workbooks written by the tests: sheets, cells, styles, strings, used ranges.
#include "XlsbTestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xlsb/XlsbReader.h"
#include "tests/support/SheetTexts.h"

#include <gtest/gtest.h>

namespace sw::xlsb {
namespace {

using test::Bytes;
using test::record;
using test::rowHeader;
using test::WorkbookBuilder;

class XlsbReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<excel::Workbook> open(const WorkbookBuilder& builder)
    {
        const std::string path = m_dir.file("book.xlsb");
        builder.write(path);
        return openXlsbWorkbook(path, m_renderer);
    }

    static std::vector<std::string> row(excel::Worksheet& sheet, int32_t row, int32_t first, int32_t last)
    {
        return sw::test::rowTexts(sheet, row, first, last);
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(XlsbReaderTest, CellTypesGiveTheirValues)
{
    auto book = open(
        WorkbookBuilder()
            .sharedStrings({"zero", "shared"})
            .worksheet(
                "S",
                rowHeader(0) + test::rk(0, 170) + test::rk(1, 4939) + test::rk(2, 0xffffffee) +
                    test::rk(3, 0x3ff80000) + test::rk(4, 0x3ff80001) + test::real(5, -1.5e-3) +
                    test::text(6, "inline") + test::shared(7, 1) + test::boolean(8, true) +
                    test::boolean(9, false) + test::error(10, 0x07) + test::formulaNumber(11, 84) +
                    test::formulaString(12, "42x") + test::formulaBool(13, true) +
                    test::formulaError(14, 0x2a) +
                    record(62, Bytes().u32(15).u32(0).u8(1).wide("rich cell").u32(1).u16(0).u16(0).str())));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 17), (std::vector<std::string>{"42", "12.34", "-5", "1.5", "0.015", "-0.0015",
                                                              "inline", "shared", "TRUE", "FALSE", "#DIV/0!",
                                                              "84", "42x", "TRUE", "#N/A", "rich cell", ""}));
    EXPECT_EQ(sheet.cell(1, 1).value, excel::CellValue(42.0));
    EXPECT_EQ(sheet.cell(1, 2).value, excel::CellValue(12.34));
    EXPECT_EQ(sheet.cell(1, 7).value, excel::CellValue(std::string("inline")));
    EXPECT_EQ(sheet.cell(1, 8).value, excel::CellValue(std::string("shared")));
    EXPECT_EQ(sheet.cell(1, 9).value, excel::CellValue(true));
    EXPECT_EQ(sheet.cell(1, 11).value, excel::CellValue(excel::ErrorCode{"#DIV/0!"}));
    EXPECT_EQ(sheet.cell(1, 13).value, excel::CellValue(std::string("42x")));
    EXPECT_EQ(sheet.cell(1, 17), excel::Cell{});
    EXPECT_EQ(sheet.cellText(1, 15), "#N/A");
}

TEST_F(XlsbReaderTest, ShortCellsTakeTheColumnAfterThePreviousCell)
{
    // Records 12-18 carry no column: C1, then D1..J1; in the next row they start at A.
    const auto cell = [](uint32_t style) { return Bytes().u32(style); };
    auto book =
        open(WorkbookBuilder()
                 .sharedStrings({"s0", "s1"})
                 .styles({}, {0, 10})
                 .worksheet("S", rowHeader(0) + test::real(2, 1) + record(13, cell(0).u32(170).str()) +
                                     record(17, cell(0).wide("st").str()) + record(15, cell(0).u8(1).str()) +
                                     record(16, cell(0).f64(2.5).str()) + record(18, cell(0).u32(1).str()) +
                                     record(14, cell(0).u8(0x1d).str()) + record(12, cell(1).str()) +
                                     rowHeader(1) + record(16, cell(0).f64(7).str())));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 10),
              (std::vector<std::string>{"", "", "1", "42", "st", "TRUE", "2.5", "s1", "#NAME?", ""}));
    EXPECT_EQ(sheet.cell(1, 10).numberFormat, "0.00%"); // the styled short blank is kept
    EXPECT_EQ(sheet.cellText(2, 1), "7");
    EXPECT_EQ(sheet.UsedRange().address(), "A1:J2");
}

TEST_F(XlsbReaderTest, StylesGiveFormatCodes)
{
    // Cell XF 2 uses custom id 164, XF 3 built-in 9, XF 4 custom 165; XF 99 is missing.
    auto book =
        open(WorkbookBuilder()
                 .styles({{164, "0.000"}, {165, "\"x\"@"}}, {0, 14, 164, 9, 165})
                 .worksheet("S", rowHeader(0) + test::rk(0, 6, 0) + test::real(1, 45351, 1) +
                                     test::rk(2, 10, 2) + test::real(3, 0.25, 3) + test::text(4, "t", 4) +
                                     test::rk(5, 18, 99) + test::boolean(6, true, 3)));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 7), (std::vector<std::string>{"1", "45351|m/d/yyyy", "2|0.000", "0.25|0%",
                                                             "t|\"x\"@", "4", "TRUE|0%"}));
    EXPECT_EQ(sheet.cell(1, 3).numberFormat, "0.000");
    EXPECT_EQ(sheet.cell(1, 6).numberFormat, "General");
}

TEST_F(XlsbReaderTest, SharedStringsKeepTheirTextAndLeaveOutRunsAndPhonetics)
{
    WorkbookBuilder builder;
    builder.worksheet("S", rowHeader(0) + test::shared(0, 0) + test::shared(1, 1) + test::shared(2, 2) +
                               test::shared(3, 3));
    // Items written by hand: plain; rich (fRichStr, two runs); phonetic (fExtStr, then a
    // phonetic block that must not be read as text); empty. The count claims far more.
    const std::string sst =
        record(159, Bytes().u32(1000000000).u32(1000000000).str()) +
        record(19, Bytes().u8(0).wide("plain").str()) +
        record(19, Bytes().u8(1).wide("bold and more").u32(2).u16(0).u16(1).u16(4).u16(0).str()) +
        record(19, Bytes().u8(2).units({0x6771, 0x4eac}).u16(0).u16(0).u32(10).u16(1).u32(0).str()) +
        record(19, Bytes().u8(0).wide("").str()) + record(160);
    builder.sharedStrings({"placeholder"}).replace("xl/sharedStrings.bin", sst);
    auto book = open(builder);
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 4),
              (std::vector<std::string>{"plain", "bold and more", "\xe6\x9d\xb1\xe4\xba\xac", ""}));
}

TEST_F(XlsbReaderTest, SheetsInTabOrderWithAChartSheetActiveAndHiddenSheetsKept)
{
    auto book = open(WorkbookBuilder()
                         .activeTab(2)
                         .worksheet("First Tab", rowHeader(0) + test::rk(0, 6))
                         .worksheet("Hidden", rowHeader(0) + test::rk(0, 10), 1)
                         .chartsheet("Chart")
                         .worksheet("Very", rowHeader(0) + test::rk(0, 14), 2));
    const auto sheets = book->Worksheets();
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0]->name(), "First Tab");
    EXPECT_EQ(sheets[1]->name(), "Hidden");
    EXPECT_EQ(sheets[2]->name(), "Very");
    EXPECT_EQ(sheets[1]->cellText(1, 1), "2");
    EXPECT_EQ(sheets[2]->cellText(1, 1), "3");
    EXPECT_EQ(book->ActiveSheet().name(), "Chart");
    EXPECT_THROW((void)book->ActiveSheet().UsedRange(), excel::ServerError);
    EXPECT_EQ(book->name(), "book.xlsb");
    EXPECT_EQ(&book->worksheetNamed("very"), sheets[2]);
}

TEST_F(XlsbReaderTest, ActiveTabDefaultsToTheFirstSheet)
{
    auto none = open(WorkbookBuilder().worksheet("A", "").worksheet("B", ""));
    EXPECT_EQ(none->ActiveSheet().name(), "A");
    auto second = open(WorkbookBuilder().activeTab(1).worksheet("A", "").worksheet("B", ""));
    EXPECT_EQ(second->ActiveSheet().name(), "B");
    auto outOfRange = open(WorkbookBuilder().activeTab(7).worksheet("A", "").worksheet("B", ""));
    EXPECT_EQ(outOfRange->ActiveSheet().name(), "A");
}

TEST_F(XlsbReaderTest, Date1904ReachesTheRenderer)
{
    auto book = open(
        WorkbookBuilder().date1904().styles({}, {0, 14}).worksheet("S", rowHeader(0) + test::rk(0, 2, 1)));
    EXPECT_EQ(book->Worksheets().at(0)->cellText(1, 1), "0|m/d/yyyy|1904");
    auto book1900 = open(WorkbookBuilder().worksheet("S", rowHeader(0) + test::rk(0, 2)));
    EXPECT_EQ(book1900->Worksheets().at(0)->cellText(1, 1), "0");
}

TEST_F(XlsbReaderTest, UsedRangeRunsFromTheFirstToTheLastUsedCell)
{
    // The dimension record claims A1; cells sit in C5..E7; a styled blank at G9 counts, a blank
    // with style 0 at H10 does not.
    auto book = open(WorkbookBuilder()
                         .styles({}, {0, 0})
                         .worksheet("S", rowHeader(4) + test::rk(3, 6) + test::rk(2, 10) + rowHeader(6) +
                                             test::text(4, "e7") + rowHeader(8) + test::blank(6, 1) +
                                             rowHeader(9) + test::blank(7, 0)));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    const excel::Range used = sheet.UsedRange();
    EXPECT_EQ(used.address(), "C5:G9");
    EXPECT_EQ(row(sheet, 5, 3, 5), (std::vector<std::string>{"2", "1", ""}));
    EXPECT_EQ(sheet.cell(9, 7), (excel::Cell{{}, "General", ""}));
    EXPECT_EQ(sheet.cellText(7, 5), "e7");
}

TEST_F(XlsbReaderTest, RowsOutOfOrderAndRepeatedCellsAreSortedAndTheLaterWins)
{
    auto book =
        open(WorkbookBuilder().worksheet("S", rowHeader(2) + test::rk(1, 6) + rowHeader(0) + test::rk(0, 10) +
                                                  test::rk(0, 14) + rowHeader(2) + test::rk(0, 18)));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(sheet.UsedRange().address(), "A1:B3");
    EXPECT_EQ(row(sheet, 1, 1, 2), (std::vector<std::string>{"3", ""}));
    EXPECT_EQ(row(sheet, 3, 1, 2), (std::vector<std::string>{"4", "1"}));
}

TEST_F(XlsbReaderTest, AnEmptySheetUsesA1)
{
    auto book = open(WorkbookBuilder().worksheet("S", rowHeader(0) + rowHeader(5)));
    EXPECT_EQ(book->Worksheets().at(0)->UsedRange().address(), "A1");
    EXPECT_EQ(book->Worksheets().at(0)->cell(1, 1), excel::Cell{});
}

TEST_F(XlsbReaderTest, TheLastCellOfTheSheetFits)
{
    auto book = open(WorkbookBuilder().worksheet("S", rowHeader(1048575) + test::rk(16383, 6)));
    EXPECT_EQ(book->Worksheets().at(0)->UsedRange().address(), "XFD1048576");
}

TEST_F(XlsbReaderTest, PartNamesAreMatchedWithoutRegardToCase)
{
    WorkbookBuilder builder;
    builder.worksheet("S", rowHeader(0) + test::rk(0, 6));
    builder.replace("xl/_rels/workbook.bin.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"/XL/Worksheets/SHEET1.bin\"/></Relationships>");
    auto book = open(builder);
    EXPECT_EQ(book->Worksheets().at(0)->cellText(1, 1), "1");
}

TEST_F(XlsbReaderTest, RecognisesBinaryWorkbookPackagesOnly)
{
    const WorkbookBuilder book = WorkbookBuilder().worksheet("S", "");
    struct Case {
        const char* name;
        test::ZipEntries parts;
        bool expected;
    };
    test::ZipEntries xmlWorkbook = book.parts();
    for (auto& [name, content] : xmlWorkbook) {
        if (name == "_rels/.rels")
            content =
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    }
    xmlWorkbook.emplace_back("xl/workbook.xml", "<workbook/>");
    const std::vector<Case> cases = {
        {"complete", book.parts(), true},
        {"named by content types only", WorkbookBuilder(book).remove("_rels/.rels").parts(), true},
        {"found by its usual name only",
         WorkbookBuilder(book).remove("_rels/.rels").remove("[Content_Types].xml").parts(), true},
        {"an XML workbook", xmlWorkbook, false},
        {"workbook part not BIFF12", WorkbookBuilder(book).replace("xl/workbook.bin", "<workbook/>").parts(),
         false},
        {"no workbook part", WorkbookBuilder(book).remove("xl/workbook.bin").parts(), false},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.file("sniff.zip");
        test::writeZip(path, c.parts);
        EXPECT_EQ(isXlsbPackage(path), c.expected) << c.name;
    }
    EXPECT_FALSE(isXlsbPackage(m_dir.file("missing.xlsb")));
}

TEST_F(XlsbReaderTest, MergedAreasAreReadAndThoseOutsideTheSheetLeftOut)
{
    const auto merge = [](uint32_t firstRow, uint32_t lastRow, uint32_t firstColumn, uint32_t lastColumn) {
        return record(176, Bytes().u32(firstRow).u32(lastRow).u32(firstColumn).u32(lastColumn).str());
    };
    auto book = open(WorkbookBuilder().worksheetPart(
        "S", record(129) + record(145) + rowHeader(0) + test::rk(0, 6) + record(146) + merge(0, 1, 0, 2) +
                 merge(3, 4, 3, 3) + merge(0, 1048576, 0, 0) + merge(5, 4, 0, 0) + record(130)));
    EXPECT_EQ(book->Worksheets().at(0)->mergedAreas(),
              (std::vector<excel::CellArea>{{1, 1, 2, 3}, {4, 4, 5, 4}}));
}

} // namespace
} // namespace sw::xlsb
