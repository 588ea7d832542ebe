// Reading workbooks written by the tests: sheets, cells, styles, strings, used ranges.
#include "TestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xlsx/XlsxReader.h"
#include "tests/support/SheetTexts.h"

#include <gtest/gtest.h>

namespace sw::xlsx {
namespace {

using test::WorkbookBuilder;

// Each test writes a package with WorkbookBuilder into its own temp folder and opens it with the
// echoing renderer, whose texts carry a |CODE or |1904 suffix.
class XlsxReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<excel::Workbook> open(const WorkbookBuilder& builder)
    {
        // Every open writes to the same book.xlsx in the test's folder, which is why book->name()
        // is "book.xlsx".
        const std::string path = m_dir.file("book.xlsx");
        builder.write(path);
        return openXlsxWorkbook(path, m_renderer);
    }

    // Texts of columns first to last inclusive, one entry per column, and empty for a missing
    // cell.
    static std::vector<std::string> row(excel::Worksheet& sheet, int32_t row, int32_t first, int32_t last)
    {
        return sw::test::rowTexts(sheet, row, first, last);
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

// Part names are compared without regard to ASCII case, as the Open Packaging Conventions
// require: relationships may name parts in another case than the zip directory does.
TEST_F(XlsxReaderTest, PartNamesAreMatchedWithoutRegardToCase)
{
    // The relationships still name the parts in lowercase, while the zip entries are renamed to
    // mixed case.
    test::Parts parts =
        WorkbookBuilder().worksheet("S", R"(<row r="1"><c r="A1"><v>6</v></c></row>)").parts();
    for (auto& [name, content] : parts) {
        if (name == "xl/worksheets/sheet1.xml")
            name = "XL/Worksheets/SHEET1.xml";
        if (name == "xl/workbook.xml")
            name = "xl/Workbook.XML";
    }
    const std::string path = m_dir.file("cased.xlsx");
    test::writeZip(path, parts);
    auto book = openXlsxWorkbook(path, m_renderer);
    // A1 reads back only if both the renamed workbook part and the renamed sheet part were found.
    EXPECT_EQ(book->Worksheets().at(0)->cellText(1, 1), "6");
}

TEST_F(XlsxReaderTest, CellTypesGiveTheirValues)
{
    // One cell per kind. G1's cached text decodes _x0021_, I1 joins its runs and keeps the
    // preserved trailing blank, and J1's ISO date becomes serial 45351.5. L1 keeps all fourteen
    // digits, and M1, with no t, is still read as inline text.
    auto book = open(WorkbookBuilder().sharedStrings("<si><t>shared</t></si>").worksheet("S", R"(<row r="1">
                               <c r="A1"><v>42</v></c>
                               <c r="B1"><v>-1.5E-3</v></c>
                               <c r="C1" t="s"><v>0</v></c>
                               <c r="D1" t="b"><v>1</v></c>
                               <c r="E1" t="b"><v>0</v></c>
                               <c r="F1" t="e"><v>#DIV/0!</v></c>
                               <c r="G1" t="str"><f>A1&amp;"x"</f><v>42x_x0021_</v></c>
                               <c r="H1"><f>A1*2</f><v>84</v></c>
                               <c r="I1" t="inlineStr"><is><r><t>in</t></r><r><t xml:space="preserve">line </t></r></is></c>
                               <c r="J1" t="d"><v>2024-02-29T12:00:00</v></c>
                               <c r="K1"><v>0.1</v></c>
                               <c r="L1"><v>12345678901234</v></c>
                               <c r="M1"><is><t>untyped inline</t></is></c>
                             </row>)"));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 13),
              (std::vector<std::string>{"42", "-0.0015", "shared", "TRUE", "FALSE", "#DIV/0!", "42x!", "84",
                                        "inline ", "45351.5", "0.1", "12345678901234", "untyped inline"}));
    // Values keep their types: a double, the shared text itself, a bool, and an ErrorCode holding
    // the code text.
    EXPECT_EQ(sheet.cell(1, 1).value, excel::CellValue(42.0));
    EXPECT_EQ(sheet.cell(1, 3).value, excel::CellValue(std::string("shared")));
    EXPECT_EQ(sheet.cell(1, 4).value, excel::CellValue(true));
    EXPECT_EQ(sheet.cell(1, 6).value, excel::CellValue(excel::ErrorCode{"#DIV/0!"}));
    EXPECT_EQ(sheet.cell(1, 11).value, excel::CellValue(0.1));
    // Column 14 lies past the row's last cell and reads as a default Cell.
    EXPECT_EQ(sheet.cell(1, 14), excel::Cell{});
    EXPECT_EQ(sheet.cellText(1, 7), "42x!");
}

TEST_F(XlsxReaderTest, StylesGiveFormatCodes)
{
    // s indexes <cellXfs>, not <cellStyleXfs>: s=1 is built-in id 14, s=2 and s=5 are the custom
    // codes 164 and 165, s=3 is id 9, and s=0 is General with no suffix.
    auto book =
        open(WorkbookBuilder()
                 .styles(R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="0.000"/>
                                    <numFmt numFmtId="165" formatCode="&quot;x&quot;@"/></numFmts>
                                    <cellStyleXfs><xf numFmtId="10"/></cellStyleXfs>
                                    <cellXfs><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/>
                                    <xf numFmtId="164"/><xf numFmtId="9"/><xf numFmtId="30"/><xf numFmtId="165"/></cellXfs>)")
                 .worksheet("S", R"(<row r="1"><c r="A1" s="0"><v>1</v></c><c r="B1" s="1"><v>45351</v></c>
                                 <c r="C1" s="2"><v>2</v></c><c r="D1" s="3"><v>0.25</v></c><c r="E1" s="4"><v>3</v></c>
                                 <c r="F1" s="99"><v>4</v></c><c r="G1" s="5" t="inlineStr"><is><t>t</t></is></c>
                                 <c r="H1" s="3" t="b"><v>1</v></c></row>)"));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    // s=4 is an East Asian date id, shown as its en-US equivalent; s=99 is a style the workbook
    // lacks: General.
    EXPECT_EQ(row(sheet, 1, 1, 8), (std::vector<std::string>{"1", "45351|m/d/yyyy", "2|0.000", "0.25|0%",
                                                             "3|m/d/yyyy", "4", "t|\"x\"@", "TRUE|0%"}));
    // numberFormat holds the code alone, while text is the renderer's echo with the code appended.
    EXPECT_EQ(sheet.cell(1, 3).numberFormat, "0.000");
    EXPECT_EQ(sheet.cell(1, 3).text, "2|0.000");

    // A row read at once holds the same cells as each read alone, empty ones included.
    std::vector<excel::Cell> cells(3, {1.0, "stale", "stale"});
    // The vector starts with three stale cells; rowCells must resize it to the nine columns 2 to
    // 10 and overwrite every entry, or the comparison below catches a leftover.
    sheet.rowCells(1, 2, 10, cells);
    ASSERT_EQ(cells.size(), 9U);
    for (int32_t column = 2; column <= 10; ++column)
        EXPECT_EQ(cells[static_cast<size_t>(column - 2)], sheet.cell(1, column)) << "column " << column;
}

TEST_F(XlsxReaderTest, SharedStringsJoinRunsAndLeaveOutPhonetics)
{
    // Runs join, phonetic runs and phoneticPr drop out, _x escapes and XML references decode, and
    // an empty <t/> gives an empty text.
    auto book =
        open(WorkbookBuilder()
                 .sharedStrings(R"(<si><t>plain</t></si>
                             <si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space="preserve"> and </t></r><r><t>more</t></r></si>
                             <si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>
                             <si><t>a_x000D__x000A_b _x005F_x0041_</t></si>
                             <si><t/></si>
                             <si><t>&lt;&amp;&#x41;&gt;</t></si>)")
                 .worksheet("S", R"(<row r="1"><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c>
                                 <c t="s"><v>3</v></c><c t="s"><v>4</v></c><c t="s"><v>5</v></c></row>)"));
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 6),
              (std::vector<std::string>{"plain", "bold and more", "東京", "a\r\nb _x0041_", "", "<&A>"}));
}

TEST_F(XlsxReaderTest, SheetsInTabOrderWithChartSheetActive)
{
    // There are two workbookView elements, and the first one's activeTab=2 wins. Index 2 counts
    // the chart sheet, so the active sheet is Chart even though Worksheets() lists only the three
    // worksheets, hidden ones included.
    auto book =
        open(WorkbookBuilder()
                 .workbookHead(
                     R"(<bookViews><workbookView activeTab="2"/><workbookView activeTab="0"/></bookViews>)")
                 .worksheet("First_x0020_Tab", R"(<row r="1"><c><v>1</v></c></row>)")
                 .worksheet("Hidden", R"(<row r="1"><c><v>2</v></c></row>)", "hidden")
                 .chartsheet("Chart")
                 .worksheet("Very", R"(<row r="1"><c><v>3</v></c></row>)", "veryHidden"));
    const auto sheets = book->Worksheets();
    ASSERT_EQ(sheets.size(), 3u);
    // The _x0020_ escape in a sheet name decodes to a blank.
    EXPECT_EQ(sheets[0]->name(), "First Tab");
    EXPECT_EQ(sheets[1]->name(), "Hidden");
    EXPECT_EQ(sheets[2]->name(), "Very");
    EXPECT_EQ(sheets[1]->cellText(1, 1), "2");
    // After Select on the very hidden sheet, ActiveSheet still names Chart.
    EXPECT_NO_THROW(sheets[2]->Select());
    EXPECT_EQ(book->ActiveSheet().name(), "Chart");
    // Asking a chart sheet for its used range throws ServerError.
    EXPECT_THROW((void)book->ActiveSheet().UsedRange(), excel::ServerError);
    EXPECT_EQ(book->name(), "book.xlsx");
}

TEST_F(XlsxReaderTest, ActiveTabDefaultsToTheFirstSheet)
{
    // With no bookViews, and with activeTab=7 past the two sheets, the first sheet is active.
    auto book = open(WorkbookBuilder().worksheet("A", "").worksheet("B", ""));
    EXPECT_EQ(book->ActiveSheet().name(), "A");
    auto outOfRange = open(WorkbookBuilder()
                               .workbookHead(R"(<bookViews><workbookView activeTab="7"/></bookViews>)")
                               .worksheet("A", "")
                               .worksheet("B", ""));
    EXPECT_EQ(outOfRange->ActiveSheet().name(), "A");
}

TEST_F(XlsxReaderTest, Date1904ReachesTheRenderer)
{
    // A date1904 of "1" or "true" switches on the 1904 system, shown by the |1904 suffix, and "0"
    // leaves it off; the t='d' date 1904-01-02 becomes serial 1 in that system.
    auto book =
        open(WorkbookBuilder()
                 .workbookHead(R"(<workbookPr date1904="1"/>)")
                 .worksheet("S", R"(<row r="1"><c><v>0</v></c><c t="d"><v>1904-01-02</v></c></row>)"));
    EXPECT_EQ(row(*book->Worksheets().at(0), 1, 1, 2), (std::vector<std::string>{"0|1904", "1|1904"}));
    auto strictTrue = open(WorkbookBuilder()
                               .workbookHead(R"(<workbookPr date1904="true"/>)")
                               .worksheet("S", "<row><c><v>5</v></c></row>"));
    EXPECT_EQ(strictTrue->Worksheets().at(0)->cellText(1, 1), "5|1904");
    auto off = open(WorkbookBuilder()
                        .workbookHead(R"(<workbookPr date1904="0"/>)")
                        .worksheet("S", "<row><c><v>5</v></c></row>"));
    EXPECT_EQ(off->Worksheets().at(0)->cellText(1, 1), "5");
}

TEST_F(XlsxReaderTest, UsedRangeCoversValuesAndStyledCellsOnly)
{
    // An empty sheet reports A1. Style 1 uses number format 2, so a styled empty cell widens the
    // range, as F9 does in B2:F9; a formula with no cached value and an empty inline text both
    // count as used.
    const struct {
        const char* rows;
        const char* expected;
    } cases[] = {
        {"", "A1"},
        {R"(<row r="1"><c r="A1" s="0"/><c r="B1"/></row>)", "A1"}, // unstyled empty cells are not used
        {R"(<row r="3"><c r="C3"><v>1</v></c><c r="E3"><v>2</v></c></row><row r="7"><c r="D7"><v>3</v></c></row>)",
         "C3:E7"},
        {R"(<row r="2"><c r="B2"><v>1</v></c></row><row r="9"><c r="F9" s="1"/></row>)",
         "B2:F9"},                                                // styled empty
        {R"(<row r="4"><c r="D4"><f>NOW()</f></c></row>)", "D4"}, // a formula without a cached value
        {R"(<row r="5" spans="1:3"><c r="B5" t="inlineStr"><is><t></t></is></c></row>)", "B5"}, // empty text
    };
    for (const auto& c : cases) {
        // Each case gets a fresh workbook with the same two styles.
        auto book = open(WorkbookBuilder()
                             .styles(R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="2"/></cellXfs>)")
                             .worksheet("S", c.rows));
        EXPECT_EQ(book->Worksheets().at(0)->UsedRange().address(), c.expected) << c.rows;
    }
}

TEST_F(XlsxReaderTest, DimensionIsNotTrusted)
{
    // The dimension claims the whole sheet, yet the used range is B2, from the one cell actually
    // present.
    auto book = open(WorkbookBuilder().worksheetXml(
        "S",
        std::string("<worksheet xmlns=\"") + test::kMainNs +
            R"("><dimension ref="A1:XFD1048576"/><sheetData><row r="2"><c r="B2"><v>1</v></c></row></sheetData></worksheet>)"));
    EXPECT_EQ(book->Worksheets().at(0)->UsedRange().address(), "B2");
}

TEST_F(XlsxReaderTest, CellsAndRowsWithoutReferenceFollowThePreviousOne)
{
    // A cell without r takes the column after the previous cell, and a row without r takes the row
    // after the previous one. So 4 lands in D4, 6 in G4 and 7 in A5, while the last row's B8 sets
    // its own row.
    auto book = open(WorkbookBuilder().worksheet("S", R"(
        <row><c><v>1</v></c><c><v>2</v></c></row>
        <row r="4"><c r="C4"><v>3</v></c><c><v>4</v></c><c r="F4"><v>5</v></c><c><v>6</v></c></row>
        <row><c><v>7</v></c></row>
        <row><c r="B8"><v>8</v></c></row>)"));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 2), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(row(sheet, 4, 3, 7), (std::vector<std::string>{"3", "4", "", "5", "6"}));
    EXPECT_EQ(sheet.cellText(5, 1), "7");
    EXPECT_EQ(sheet.cellText(8, 2), "8"); // a row without r takes its first cell's row
    EXPECT_EQ(sheet.UsedRange().address(), "A1:G8");
}

TEST_F(XlsxReaderTest, RowsReadInColumnOrderWhateverTheFileOrder)
{
    // Row 5 comes twice and C5 twice: the later C5 value 33 replaces 3, the later row adds B5, and
    // reads come back in column order.
    auto book = open(WorkbookBuilder().worksheet("S", R"(
        <row r="5"><c r="C5"><v>3</v></c><c r="A5"><v>1</v></c><c r="C5"><v>33</v></c></row>
        <row r="2"><c r="B2"><v>2</v></c></row>
        <row r="5"><c r="B5"><v>22</v></c></row>)"));
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 5, 1, 4), (std::vector<std::string>{"1", "22", "33", ""}));
    EXPECT_EQ(row(sheet, 2, 1, 2), (std::vector<std::string>{"", "2"}));
    // A row with no cells, even the last row 1048576, reads as empty texts rather than failing.
    EXPECT_EQ(row(sheet, 3, 1, 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(row(sheet, 1048576, 1, 1), (std::vector<std::string>{""}));
    EXPECT_EQ(sheet.UsedRange().address(), "A2:C5");
}

TEST_F(XlsxReaderTest, StrictNamespacesPrefixesAndAbsoluteTargets)
{
    const std::string strictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    const std::string strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    const std::string packageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
    const test::Parts parts = {
        {"_rels/.rels", "<Relationships xmlns='" + packageRel + "'><Relationship Id='r' Type='" + strictRel +
                            "/officeDocument' Target='/book/main.xml'/></Relationships>"},
        {"book/main.xml", "<?xml version='1.0'?>\n<!-- a comment --><x:workbook xmlns:x='" + strictMain +
                              "' xmlns:q='" + strictRel +
                              "'><x:workbookPr date1904='true'/><x:sheets><x:sheet name='Data' sheetId='1' "
                              "q:id='s1'/></x:sheets></x:workbook>"},
        {"book/_rels/main.xml.rels",
         "<Relationships xmlns='" + packageRel + "'><Relationship Id='s1' Type='" + strictRel +
             "/worksheet' Target='/sheets/one.xml'/><Relationship Id='st' Type='" + strictRel +
             "/sharedStrings' Target='../strings.xml'/></Relationships>"},
        {"strings.xml", "<sst xmlns='" + strictMain + "'><si><t><![CDATA[<cdata>]]></t></si></sst>"},
        {"sheets/one.xml", "<x:worksheet xmlns:x='" + strictMain +
                               "'><x:sheetData><?pi x?><x:row r='1'>"
                               "<x:c r='A1' t='s'><x:v>0</x:v></x:c><x:c r='B1'><x:v> 7 </x:v></x:c>"
                               "<x:c r='C1' t='d'><x:v>1904-01-03</x:v></x:c>"
                               "<c r='D1'><v>9</v></c></x:row></x:sheetData></x:worksheet>"},
    };
    const std::string path = m_dir.file("strict.xlsx");
    test::writeZip(path, parts);
    EXPECT_TRUE(isXlsxPackage(path));
    auto book = openXlsxWorkbook(path, m_renderer);
    ASSERT_EQ(book->Worksheets().size(), 1u);
    // date1904='true' puts |1904 on every value; the blanks around B1's 7 are trimmed, and C1's
    // 1904-01-03 becomes serial 2.
    excel::Worksheet& sheet = *book->Worksheets()[0];
    EXPECT_EQ(sheet.name(), "Data");
    // D1 has no namespace, so it is no SpreadsheetML cell.
    EXPECT_EQ(row(sheet, 1, 1, 4), (std::vector<std::string>{"<cdata>|1904", "7|1904", "2|1904", ""}));
}

TEST_F(XlsxReaderTest, RecognisesWorkbookPackages)
{
    const std::string book = m_dir.file("b.xlsx");
    WorkbookBuilder().worksheet("S", "").write(book);
    EXPECT_TRUE(isXlsxPackage(book));
    // A package whose officeDocument is a WordprocessingML document is no workbook: isXlsxPackage
    // says false and opening throws ServerError, while a missing file gives false rather than an
    // exception.
    const std::string document = m_dir.file("d.docx");
    test::writeZip(
        document,
        {{"_rels/.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/"
                         "relationships'><Relationship Id='r' Type='http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/officeDocument' Target='word/document.xml'/>"
                         "</Relationships>"},
         {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/"
                               "wordprocessingml/2006/main'/>"}});
    EXPECT_FALSE(isXlsxPackage(document));
    EXPECT_THROW((void)openXlsxWorkbook(document, m_renderer), excel::ServerError);
    EXPECT_FALSE(isXlsxPackage(m_dir.file("missing.xlsx")));
}

TEST_F(XlsxReaderTest, MergedAreasAreReadAndMalformedOnesLeftOut)
{
    // The reversed corners E5:D4 are normalised to rows and columns 4 to 5. The single cell B7 and
    // the out-of-range column ZZZZ are left out, leaving two areas.
    auto book = open(WorkbookBuilder().worksheetXml(
        "S",
        std::string("<worksheet xmlns=\"") + test::kMainNs +
            "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><mergeCells count=\"4\">"
            "<mergeCell ref=\"A1:C2\"/><mergeCell ref=\"E5:D4\"/><mergeCell ref=\"B7\"/>"
            "<mergeCell ref=\"A1:ZZZZ9\"/></mergeCells></worksheet>"));
    EXPECT_EQ(book->Worksheets().at(0)->mergedAreas(),
              (std::vector<excel::CellArea>{{1, 1, 2, 3}, {4, 4, 5, 5}}));
}

} // namespace
} // namespace sw::xlsx
