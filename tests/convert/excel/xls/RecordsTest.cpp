// Workbooks written record by record: string tables split across CONTINUE records, BIFF5
// code pages, formats, formula results, RK numbers, sheet kinds and the active tab.
#include "BiffWriter.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xls/XlsReader.h"
#include "tests/support/SheetTexts.h"

#include <gtest/gtest.h>

namespace sw::xls {
namespace {

using namespace test;

class RecordsTest : public ::testing::Test {
protected:
    std::unique_ptr<excel::Workbook> open(const StreamBuilder& builder,
                                          const std::string& streamName = "Workbook")
    {
        const std::string path = m_dir.file("book.xls");
        writeCompoundFile(path, {{streamName, builder.build()}});
        return openXlsWorkbook(path, m_renderer);
    }

    static std::vector<std::string> row(excel::Worksheet& sheet, int32_t row, int32_t first, int32_t last)
    {
        return sw::test::rowTexts(sheet, row, first, last);
    }

    static std::string formula(uint16_t row, uint16_t column, const std::string& value, uint16_t xf = 15)
    {
        return record(0x0006, u16(row) + u16(column) + u16(xf) + value + u16(0) + u32(0) + u16(0));
    }

    TempDir m_dir;
    TestRenderer m_renderer;
};

std::string utf16(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text)
        out += u16(static_cast<uint16_t>(unit));
    return out;
}

TEST_F(RecordsTest, SharedStringsSplitAcrossContinueRecords)
{
    // "abcdéf": 3 compressed characters, then the CONTINUE goes on with 16-bit ones; its
    // formatting run and phonetic block follow, the phonetic block split over two records.
    // "zz": the header ends one record, the characters start the next after its option byte.
    const std::string sst =
        record(0x00FC, u32(4) + u32(4) + string16("plain") + u16(6) + u8(0x0C) + u16(1) + u32(4) + "abc") +
        record(0x003C, u8(0x01) + utf16(u"déf") + u32(0x00010000) + "PH") +
        record(0x003C, std::string("PH") + string16("next") + u16(2) + u8(0)) +
        record(0x003C, u8(0x00) + "zz");
    auto book = open(StreamBuilder().globals(sst).sheet("S", labelSst(0, 0, 0) + labelSst(0, 1, 1) +
                                                                 labelSst(0, 2, 2) + labelSst(0, 3, 3)));
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 4),
              (std::vector<std::string>{"plain", "abcdéf", "next", "zz"}));
}

TEST_F(RecordsTest, SharedStringCountThatClaimsTooManyReadsWhatIsThere)
{
    const std::string sst =
        record(0x00FC, u32(1000) + u32(1000000) + string16("one") + string16Wide(u"\u00e9\u6771"));
    auto book = open(StreamBuilder().globals(sst).sheet("S", labelSst(0, 0, 0) + labelSst(0, 1, 1)));
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 2), (std::vector<std::string>{"one", "é東"}));
}

TEST_F(RecordsTest, Biff5StringsUseTheCodePage)
{
    const std::string cyrillicSheet = "\xcb\xe8\xf1\xf2"; // "Лист" in code page 1251
    const std::string hello = "\xcf\xf0\xe8\xe2\xe5\xf2"; // "Привет"
    const std::string label = record(0x0204, u16(0) + u16(0) + u16(15) + u16(6) + hello);
    const std::string rstring = record(0x00D6, u16(0) + u16(1) + u16(15) + u16(3) + "\xe0\xe1\xe2" + u8(1) +
                                                   u16(0) + u16(0)); // "абв"
    const std::string stringFormula =
        formula(0, 2, std::string("\0\0\0\0\0\0\xff\xff", 8)) + record(0x0207, u16(2) + "\xfd\xfe"); // "эю"
    auto book = open(StreamBuilder()
                         .biff5()
                         .globals(record(0x0042, u16(1251)) + record(0x041E, u16(164) + u8(4) + "0.0\xb0") +
                                  std::string(record(0x00E0, u16(0) + u16(164) + std::string(12, '\0'))))
                         .sheet(cyrillicSheet, label + rstring + stringFormula + number(1, 0, 2.5, 0)),
                     "Book");
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(sheet.name(), "Лист");
    EXPECT_EQ(row(sheet, 1, 1, 3), (std::vector<std::string>{"Привет", "абв", "эю"}));
    EXPECT_EQ(sheet.cellText(2, 1), "2.5|0.0°"); // the format code is in the code page too
}

TEST_F(RecordsTest, Biff5WithoutCodePageIsWindowsLatin1)
{
    auto book = open(StreamBuilder().biff5().sheet(
                         "S", record(0x0204, u16(0) + u16(0) + u16(15) + u16(5) + "\x80 \xe9\x81z")),
                     "Book");
    // 0x81 is not defined in code page 1252.
    EXPECT_EQ(book->Worksheets().at(0)->cellText(1, 1), "€ é\ufffdz");
}

TEST_F(RecordsTest, FormatsOfCellXfs)
{
    const std::string xfTail(16, '\0');
    const auto xf = [&](uint16_t format) { return record(0x00E0, u16(0) + u16(format) + xfTail); };
    // XF 0: built-in 14; 1: custom 164; 2: built-in 2 overridden by a FORMAT record; 3: a
    // custom id without FORMAT record; 4: General. The FORMAT for 164 comes after the XFs.
    const std::string globals = xf(14) + xf(164) + xf(2) + xf(200) + xf(0) +
                                record(0x041E, u16(2) + string16("0.0")) +
                                record(0x041E, u16(164) + string16Wide(u"#,##0 \u20ac"));
    auto book = open(StreamBuilder().globals(globals).sheet(
        "S", number(0, 0, 45351, 0) + number(0, 1, 1234, 1) + number(0, 2, 2, 2) + number(0, 3, 3, 3) +
                 number(0, 4, 4, 4) + number(0, 5, 5, 99) +
                 record(0x0204, u16(0) + u16(6) + u16(1) + string16("t"))));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 7), (std::vector<std::string>{"45351|m/d/yyyy", "1234|#,##0 €", "2|0.0", "3",
                                                             "4", "5", "t|#,##0 €"}));
    EXPECT_EQ(sheet.cell(1, 2).numberFormat, "#,##0 €");
}

TEST_F(RecordsTest, FormulaResults)
{
    const std::string cells = formula(0, 0, f64(84)) + formula(0, 1, std::string("\1\0\1\0\0\0\xff\xff", 8)) +
                              formula(0, 2, std::string("\2\0\x07\0\0\0\xff\xff", 8)) +
                              formula(0, 3, std::string("\3\0\0\0\0\0\xff\xff", 8)) +
                              // A string result, its STRING after a SHRFMLA and split over a CONTINUE.
                              formula(0, 4, std::string("\0\0\0\0\0\0\xff\xff", 8)) +
                              record(0x04BC, std::string(10, '\0')) + record(0x0207, u16(5) + u8(0) + "ab") +
                              record(0x003C, u8(1) + utf16(u"cé\u0416")) +
                              // A string result whose STRING is missing: a used cell without a value.
                              formula(0, 5, std::string("\0\0\0\0\0\0\xff\xff", 8)) + number(0, 6, 7) +
                              formula(0, 7, std::string("\2\0\x2a\0\0\0\xff\xff", 8));
    auto book = open(StreamBuilder().sheet("S", cells));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 8),
              (std::vector<std::string>{"84", "TRUE", "#DIV/0!", "", "abcéЖ", "", "7", "#N/A"}));
    EXPECT_EQ(sheet.cell(1, 4).value, excel::CellValue(std::string()));
    EXPECT_EQ(sheet.cell(1, 6), excel::Cell{});
    EXPECT_EQ(sheet.UsedRange().address(), "A1:H1");
}

TEST_F(RecordsTest, RkNumbers)
{
    const struct {
        uint32_t rk;
        const char* expected;
    } cases[] = {
        {(12345u << 2) | 2, "12345"},  // integer
        {(12345u << 2) | 3, "123.45"}, // integer / 100
        {static_cast<uint32_t>(-5 << 2) | 2, "-5"},
        {0x3FF80000u, "1.5"},       // high 30 bits of a double
        {0x3FF80000u | 1, "0.015"}, // double / 100
        {0xC0240000u, "-10"},
    };
    std::string cells;
    uint16_t column = 0;
    for (const auto& c : cases)
        cells += record(0x027E, u16(0) + u16(column++) + u16(15) + u32(c.rk));
    // The same numbers again as one MULRK in row 2.
    std::string mulRk = u16(1) + u16(0);
    for (const auto& c : cases)
        mulRk += u16(15) + u32(c.rk);
    cells += record(0x00BD, mulRk + u16(static_cast<uint16_t>(std::size(cases) - 1)));
    auto book = open(StreamBuilder().sheet("S", cells));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sheet.cellText(1, static_cast<int32_t>(i) + 1), cases[i].expected) << "RK " << cases[i].rk;
        EXPECT_EQ(sheet.cellText(2, static_cast<int32_t>(i) + 1), cases[i].expected)
            << "MULRK " << cases[i].rk;
    }
}

TEST_F(RecordsTest, BlanksBooleansErrorsAndUsedRange)
{
    const std::string cells =
        record(0x0200, u32(0) + u32(60000) + u16(0) + u16(200) + u16(0)) +       // DIMENSIONS that lie
        record(0x0205, u16(3) + u16(2) + u16(15) + u8(1) + u8(0)) +              // C4 TRUE
        record(0x0205, u16(3) + u16(3) + u16(15) + u8(0x17) + u8(1)) +           // D4 #REF!
        record(0x00BE, u16(5) + u16(1) + u16(15) + u16(16) + u16(17) + u16(3)) + // B6:D6 styled blanks
        blank(8, 6) +                                                            // G9
        number(3, 4, 1) + number(3, 4, 2) +                                      // E4 twice: the later wins
        // A chart embedded in the sheet: its records are not cells of the sheet.
        record(0x0809, u16(0x0600) + u16(0x0020) + std::string(12, '\0')) + number(50, 50, 9) +
        record(0x000A, "");
    auto book = open(StreamBuilder().sheet("S", cells));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(sheet.UsedRange().address(), "B4:G9");
    EXPECT_EQ(row(sheet, 4, 3, 5), (std::vector<std::string>{"TRUE", "#REF!", "2"}));
    EXPECT_EQ(sheet.cell(4, 4).value, excel::CellValue(excel::ErrorCode{"#REF!"}));
    EXPECT_EQ(sheet.cell(6, 2), (excel::Cell{{}, "General", ""}));
}

TEST_F(RecordsTest, ChartAndMacroSheetsKeepTheirTabs)
{
    const std::string window1 = record(0x003D, std::string(10, '\0') + u16(1) + std::string(6, '\0'));
    auto book = open(StreamBuilder()
                         .globals(window1 + record(0x0022, u16(1)))
                         .sheet("Data", number(0, 0, 1))
                         .sheet("Chart1", "", 2)
                         .sheet("Macro1", "", 1)
                         .sheet("Hidden", number(0, 0, 2), 0, 1)
                         .sheet("Very", number(0, 0, 3), 0, 2));
    std::vector<std::string> names;
    for (excel::Worksheet* sheet : book->Worksheets())
        names.push_back(sheet->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Hidden", "Very"}));
    EXPECT_EQ(book->ActiveSheet().name(), "Chart1");
    EXPECT_THROW((void)book->ActiveSheet().UsedRange(), excel::ServerError);
    EXPECT_EQ(book->Worksheets().at(2)->cellText(1, 1), "3|1904"); // DATEMODE reaches the renderer
}

TEST_F(RecordsTest, ActiveTabOutsideTheSheetsIsTheFirst)
{
    const std::string window1 = record(0x003D, std::string(10, '\0') + u16(9) + std::string(6, '\0'));
    auto book = open(StreamBuilder().globals(window1).sheet("A", "").sheet("B", ""));
    EXPECT_EQ(book->ActiveSheet().name(), "A");
    EXPECT_EQ(book->ActiveSheet().UsedRange().address(), "A1");
}

// A BIFF5-8 workbook may be stored as its bare Workbook stream, without compound file.
TEST_F(RecordsTest, WorkbookStreamStoredAsAFileOfItsOwn)
{
    const std::string path = m_dir.write("stream.xls", StreamBuilder().sheet("S", number(0, 0, 1.5)).build());
    EXPECT_TRUE(isXlsFile(path));
    auto book = openXlsWorkbook(path, m_renderer);
    EXPECT_EQ(book->ActiveSheet().name(), "S");
    EXPECT_EQ(book->ActiveSheet().cellText(1, 1), "1.5");
}

TEST_F(RecordsTest, RecognisesWorkbookStreamsOnly)
{
    const std::string stream = StreamBuilder().sheet("S", number(0, 0, 1)).build();
    const struct {
        std::vector<std::pair<std::string, std::string>> streams;
        bool expected;
    } cases[] = {
        {{{"Workbook", stream}}, true},
        {{{"Book", stream}}, true},
        {{{"WORKBOOK", stream}}, true},
        {{{"\x05SummaryInformation", "x"}, {"Workbook", stream}}, true},
        {{{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}, false}, // an encrypted .xlsx
        {{{"WordDocument", "x"}}, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string path = m_dir.file("case" + std::to_string(i++) + ".xls");
        writeCompoundFile(path, c.streams);
        EXPECT_EQ(isXlsFile(path), c.expected) << c.streams.front().first;
    }
    EXPECT_FALSE(isXlsFile(m_dir.file("missing.xls")));
}

TEST_F(RecordsTest, MergedAreasAreReadUpToTheRecordsEnd)
{
    // The count claims three areas; the record holds two, one of them turned inside out.
    const std::string merged =
        record(0x00E5, u16(3) + u16(0) + u16(1) + u16(0) + u16(2) + u16(5) + u16(4) + u16(0) + u16(0));
    auto book = open(StreamBuilder().sheet("S", number(0, 0, 1) + merged));
    EXPECT_EQ(book->Worksheets().at(0)->mergedAreas(), (std::vector<excel::CellArea>{{1, 1, 2, 3}}));
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 1), (std::vector<std::string>{"1"}));
}

} // namespace
} // namespace sw::xls
