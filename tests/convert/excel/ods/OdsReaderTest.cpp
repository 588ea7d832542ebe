// Tables read from content.xml: order, names, the active table, repeats, covered cells, the
// displayed paragraph text, typed values and the used range.
#include "OdsTestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/ods/OdsReader.h"
#include "tests/support/SheetTexts.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sw::ods {
namespace {

using sw::test::Rows;
using sw::test::usedTexts;

class OdsReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<excel::Workbook> open(const std::string& tables, const std::string& activeTable = "")
    {
        const std::string path = m_dir.file("book.ods");
        test::writeZip(path, test::spreadsheetParts(tables, activeTable));
        return openOdsWorkbook(path, m_renderer);
    }

    // One table named S holding `rows`.
    std::unique_ptr<excel::Workbook> openRows(const std::string& rows)
    {
        return open("<table:table table:name=\"S\">" + rows + "</table:table>");
    }

    static std::vector<std::string> names(excel::Workbook& book)
    {
        std::vector<std::string> result;
        for (excel::Worksheet* sheet : book.Worksheets())
            result.push_back(sheet->name());
        return result;
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

std::string textCell(const std::string& text, const std::string& attributes = "")
{
    return "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"" + attributes +
           "><text:p>" + text + "</text:p></table:table-cell>";
}

std::string floatCell(const std::string& value, const std::string& text, const std::string& attributes = "")
{
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"" + attributes +
           "><text:p>" + text + "</text:p></table:table-cell>";
}

TEST_F(OdsReaderTest, TablesInOrderWithTheActiveTableFromSettings)
{
    const std::string tables =
        "<table:table table:name=\"First\">"
        "<table:table-row>" +
        textCell("a") +
        "</table:table-row></table:table>"
        "<table:table table:name=\"Hidden\" table:display=\"false\"><table:table-row>" +
        textCell("h") +
        "</table:table-row></table:table>"
        "<table:table table:name=\"Third &amp; last\"><table:table-row>" +
        textCell("c") + "</table:table-row></table:table>";
    auto book = open(tables, "Third &amp; last");
    EXPECT_EQ(book->name(), "book.ods");
    EXPECT_EQ(names(*book), (std::vector<std::string>{"First", "Hidden", "Third & last"}));
    EXPECT_EQ(book->ActiveSheet().name(), "Third & last");
    EXPECT_EQ(book->worksheetNamed("hidden").cellText(1, 1), "h");

    EXPECT_EQ(open(tables)->ActiveSheet().name(), "First");         // no settings.xml
    EXPECT_EQ(open(tables, "Gone")->ActiveSheet().name(), "First"); // no such table
}

TEST_F(OdsReaderTest, RepeatedRowsAndCellsAreRuns)
{
    auto book = openRows("<table:table-row table:number-rows-repeated=\"2\">"
                         "<table:table-cell table:number-columns-repeated=\"2\"/>" +
                         floatCell("7", "7", " table:number-columns-repeated=\"3\"") +
                         "<table:table-cell table:number-columns-repeated=\"16379\"/></table:table-row>"
                         "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
                         "table:number-columns-repeated=\"16384\"/>"
                         "</table:table-row>"
                         "<table:table-row>" +
                         textCell("x") + "<table:table-cell/>" + textCell("y") +
                         "</table:table-row>"
                         "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
                         "table:number-columns-repeated=\"16384\"/></table:table-row>");
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.UsedRange().address(), "A1:E6");
    EXPECT_EQ(usedTexts(sheet), (Rows{{"", "", "7", "7", "7"},
                                      {"", "", "7", "7", "7"},
                                      {"", "", "", "", ""},
                                      {"", "", "", "", ""},
                                      {"", "", "", "", ""},
                                      {"x", "", "y", "", ""}}));
    EXPECT_EQ(sheet.cell(2, 4).value, excel::CellValue(7.0));
    EXPECT_EQ(sheet.cell(2, 6), excel::Cell{});
    EXPECT_EQ(sheet.cell(1048576, 16384), excel::Cell{});
}

TEST_F(OdsReaderTest, AMillionRepeatedRowsWithContentCostOneRun)
{
    // Every row of the sheet shows the same cell in every column: stored once.
    const auto start = std::chrono::steady_clock::now();
    auto book =
        openRows("<table:table-row table:number-rows-repeated=\"1048576\">" +
                 floatCell("1", "1", " table:number-columns-repeated=\"16384\"") + "</table:table-row>");
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.UsedRange().address(), "A1:XFD1048576");
    EXPECT_EQ(sheet.cellText(1048576, 16384), "1");
    EXPECT_EQ(sheet.cellText(524288, 8000), "1");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(OdsReaderTest, CoveredCellsOfMergedAreasTakeTheirPlaces)
{
    auto book =
        openRows("<table:table-row>"
                 "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
                 "office:value-type=\"string\"><text:p>merged</text:p></table:table-cell>"
                 "<table:covered-table-cell/>" +
                 textCell("c1") +
                 "</table:table-row><table:table-row>"
                 "<table:covered-table-cell table:number-columns-repeated=\"2\"/>" +
                 textCell("c2") +
                 "</table:table-row><table:table-row>"
                 "<table:covered-table-cell office:value-type=\"float\" office:value=\"5\"><text:p>5</text:p>"
                 "</table:covered-table-cell></table:table-row>");
    EXPECT_EQ(usedTexts(book->ActiveSheet()), (Rows{{"merged", "", "c1"}, {"", "", "c2"}, {"5", "", ""}}));
}

TEST_F(OdsReaderTest, TheDisplayedTextIsTheCellsParagraphs)
{
    struct Case {
        const char* what;
        std::string content;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"paragraphs join with line breaks", "<text:p>one</text:p><text:p/><text:p>three</text:p>",
         "one\n\nthree"},
        {"text:s writes spaces", "<text:p>a <text:s text:c=\"3\"/>b<text:s/></text:p>", "a    b "},
        {"leading spaces", "<text:p><text:s text:c=\"2\"/>x</text:p>", "  x"},
        {"tabs and line breaks", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
        {"white space in the XML collapses", "<text:p>\n  a \t\n b  \n</text:p>", "a b"},
        {"collapsing runs across spans", "<text:p>a <text:span>  b</text:span> </text:p>", "a b"},
        {"spans and links are flattened",
         "<text:p><text:span text:style-name=\"T1\">bold</text:span> and "
         "<text:a xlink:href=\"http://x.example/\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\">link</text:a></text:p>",
         "bold and link"},
        {"annotations are no text",
         "<office:annotation><dc:creator>me</dc:creator><text:p>note</text:p></office:annotation>"
         "<text:p>shown</text:p>",
         "shown"},
        {"notes and shapes inside a paragraph are no text",
         "<text:p>a<text:note><text:note-body><text:p>n</text:p></text:note-body></text:note>"
         "<draw:frame><draw:text-box><text:p>t</text:p></draw:text-box></draw:frame>b</text:p>",
         "ab"},
        {"entities", "<text:p>&lt;&amp;&gt; &#x20AC;</text:p>", "<&> \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        auto book = openRows("<table:table-row><table:table-cell office:value-type=\"string\">" + c.content +
                             "</table:table-cell></table:table-row>");
        const excel::Cell cell = book->ActiveSheet().cell(1, 1);
        EXPECT_EQ(cell.text, c.text) << c.what;
        EXPECT_EQ(cell.value, excel::CellValue(c.text)) << c.what;
    }
}

TEST_F(OdsReaderTest, TypedValuesBesideTheTextAsStored)
{
    struct Case {
        const char* what;
        std::string attributes;
        std::string text;
        excel::CellValue value;
        std::string format = "General"; // what the value type tells of the number
    };
    const std::vector<Case> cases = {
        {"float", "office:value-type=\"float\" office:value=\"1234.5\"", "1,234.50", 1234.5},
        {"percentage", "office:value-type=\"percentage\" office:value=\"0.125\"", "12.5%", 0.125},
        {"currency", "office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"-3\"",
         "-3.00 \xE2\x82\xAC", -3.0},
        {"date", "office:value-type=\"date\" office:date-value=\"2024-02-29\"", "02/29/24", 45351.0,
         "yyyy-mm-dd"},
        {"date and time", "office:value-type=\"date\" office:date-value=\"2024-02-29T18:00:00\"",
         "2024-02-29 18:00", 45351.75, "yyyy-mm-dd hh:mm:ss"},
        {"time", "office:value-type=\"time\" office:time-value=\"PT36H00M00S\"", "36:00:00", 1.5,
         "[h]:mm:ss"},
        {"boolean", "office:value-type=\"boolean\" office:boolean-value=\"true\"", "TRUE", true},
        {"string value beside the text", "office:value-type=\"string\" office:string-value=\"inner\"",
         "shown", std::string("inner")},
        {"text without a value type", "", "plain", std::string("plain")},
        {"an error result",
         "table:formula=\"of:=1/0\" office:value-type=\"string\" office:string-value=\"\" "
         "calcext:value-type=\"error\"",
         "#DIV/0!", excel::ErrorCode{"#DIV/0!"}},
    };
    for (const Case& c : cases) {
        auto book = openRows("<table:table-row><table:table-cell " + c.attributes + "><text:p>" + c.text +
                             "</text:p></table:table-cell></table:table-row>");
        const excel::Cell cell = book->ActiveSheet().cell(1, 1);
        EXPECT_EQ(cell.text, c.text) << c.what;
        EXPECT_EQ(cell.value, c.value) << c.what;
        EXPECT_EQ(cell.numberFormat, c.format) << c.what;
    }
}

TEST_F(OdsReaderTest, AValueWithoutParagraphIsRendered)
{
    auto book =
        openRows("<table:table-row>"
                 "<table:table-cell office:value-type=\"float\" office:value=\"2.5\"/>"
                 "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-29\"/>"
                 "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-29T18:00:00\"/>"
                 "<table:table-cell office:value-type=\"time\" office:time-value=\"PT1H\"/>"
                 "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
                 "<table:table-cell office:value-type=\"string\" office:string-value=\"s\"/>"
                 "<table:table-cell office:value-type=\"string\"/>"
                 "</table:table-row>");
    EXPECT_EQ(usedTexts(book->ActiveSheet()),
              (Rows{{"2.5", "45351|yyyy-mm-dd", "45351.75|yyyy-mm-dd hh:mm:ss",
                     "0.0416666666666667|[h]:mm:ss", "FALSE", "s", ""}}));
    EXPECT_EQ(book->ActiveSheet().cell(1, 7).value, excel::CellValue(std::string()));
}

TEST_F(OdsReaderTest, TheUsedRangeSpansCellsWithContentOnly)
{
    struct Case {
        const char* what;
        std::string rows;
        std::string address;
    };
    const std::string styledEmpty = "<table:table-cell table:style-name=\"ce1\"/>";
    const std::vector<Case> cases = {
        {"not starting at A1",
         "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
         "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>" +
             textCell("c3") + "</table:table-row><table:table-row>" + textCell("a4") + "</table:table-row>",
         "A3:C4"},
        {"styled and empty-paragraph cells do not count",
         "<table:table-row>" + styledEmpty + textCell("b1") + styledEmpty +
             "<table:table-cell><text:p/></table:table-cell></table:table-row>",
         "B1"},
        {"an empty table",
         "<table:table-row><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>",
         "A1"},
        {"a table without rows", "", "A1"},
        {"rows inside groups and header rows",
         "<table:table-header-rows><table:table-row>" + textCell("h") +
             "</table:table-row></"
             "table:table-header-rows><table:table-row-group><table:table-rows><table:table-row>"
             "<table:table-cell/>" +
             textCell("v") + "</table:table-row></table:table-rows></table:table-row-group>",
         "A1:B2"},
    };
    for (const Case& c : cases) {
        auto book = openRows("<table:table-column table:number-columns-repeated=\"1024\"/>" + c.rows);
        EXPECT_EQ(book->ActiveSheet().UsedRange().address(), c.address) << c.what;
    }
}

TEST_F(OdsReaderTest, ATableInsideACellIsNotPartOfTheSheet)
{
    auto book =
        openRows("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>outer</text:p>"
                 "<table:table table:name=\"inner\"><table:table-row>" +
                 textCell("inner") + "</table:table-row></table:table></table:table-cell>" +
                 textCell("next") + "</table:table-row>");
    EXPECT_EQ(names(*book), std::vector<std::string>{"S"});
    EXPECT_EQ(usedTexts(book->ActiveSheet()), (Rows{{"outer", "next"}}));
}

TEST_F(OdsReaderTest, RecognisesSpreadsheetPackages)
{
    const std::string withType = m_dir.file("typed.ods");
    test::writeZip(withType, test::spreadsheetParts(""));
    EXPECT_TRUE(isOdsPackage(withType));

    const std::string withoutType = m_dir.file("untyped.bin");
    test::writeZip(withoutType, {{"content.xml", test::spreadsheetContent("")}});
    EXPECT_TRUE(isOdsPackage(withoutType));

    const std::string textDocument = m_dir.file("letter.odt");
    test::writeZip(textDocument,
                   {{"mimetype", "application/vnd.oasis.opendocument.text"},
                    {"content.xml",
                     "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:"
                     "office:1.0\"><office:body><office:text/></office:body></office:document-content>"}});
    EXPECT_FALSE(isOdsPackage(textDocument));

    const std::string other = m_dir.file("other.zip");
    test::writeZip(other, {{"readme.txt", "hello"}});
    EXPECT_FALSE(isOdsPackage(other));
    EXPECT_FALSE(isOdsPackage(m_dir.file("missing.ods")));
}

} // namespace
} // namespace sw::ods
