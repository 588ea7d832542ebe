// Cells shown from their value and number style, as spreadsheet programs show them, whatever
// text the file stores beside the value: each sheet below stores a stale text (or none) and
// the text wanted is the one a spreadsheet program shows for the value under that style.
#include "OdsTestPackage.h"

#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/ods/OdsReader.h"

#include <gtest/gtest.h>

#include <thread>

namespace sw::ods {
namespace {

// A cell style `name` whose number style is `dataStyle`.
std::string cellStyle(const std::string& name, const std::string& dataStyle, const std::string& parent = "")
{
    return "<style:style style:name=\"" + name + "\" style:family=\"table-cell\"" +
           (parent.empty() ? "" : " style:parent-style-name=\"" + parent + "\"") +
           (dataStyle.empty() ? "" : " style:data-style-name=\"" + dataStyle + "\"") + "/>";
}

std::string cell(const std::string& attributes, const std::string& stored)
{
    return "<table:table-cell " + attributes + ">" +
           (stored.empty() ? "" : "<text:p>" + stored + "</text:p>") + "</table:table-cell>";
}

std::string floatCell(const std::string& value, const std::string& style, const std::string& stored = "stale")
{
    return cell((style.empty() ? "" : "table:style-name=\"" + style + "\" ") +
                    "office:value-type=\"float\" office:value=\"" + value + "\"",
                stored);
}

std::string row(const std::string& cells, const std::string& attributes = "")
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

class StyledCellsTest : public ::testing::Test {
protected:
    // One table named S holding `rows` under content.xml's `automaticStyles`, with a
    // styles.xml of `commonStyles` where given.
    excel::Worksheet& open(const std::string& automaticStyles, const std::string& rows,
                           const std::string& commonStyles = "", const std::string& columns = "")
    {
        test::Parts parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                             {"content.xml", test::spreadsheetContent("<table:table table:name=\"S\">" +
                                                                          columns + rows + "</table:table>",
                                                                      automaticStyles)}};
        if (!commonStyles.empty())
            parts.emplace_back("styles.xml", test::stylesPart(commonStyles));
        const std::string path = m_dir.file("styled.ods");
        test::writeZip(path, parts);
        m_book = openOdsWorkbook(path, m_renderer);
        return m_book->ActiveSheet();
    }

    // The texts of row 1, columns 1..count.
    static std::vector<std::string> firstRow(excel::Worksheet& sheet, int32_t count)
    {
        std::vector<std::string> texts;
        sheet.rowTexts(1, 1, count, texts);
        return texts;
    }

    test::TempDir m_dir;
    numfmt::Renderer m_renderer;
    std::unique_ptr<excel::Workbook> m_book;
};

struct KindCase {
    const char* what;
    std::string numberStyle; // named N
    std::string cell;        // of style ce1
    std::string shown;
};

TEST_F(StyledCellsTest, EachKindOfStyleShowsTheValue)
{
    const std::string twoPlaces =
        "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/>";
    const std::vector<KindCase> cases = {
        {"six integer digits",
         "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
         "number:min-integer-digits=\"6\"/></number:number-style>",
         floatCell("1", "ce1", "1"), "000001"},
        {"grouping",
         "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"2\" "
         "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>",
         floatCell("1234567.891", "ce1", "1234567.891"), "1,234,567.89"},
        {"negative currency",
         "<number:currency-style style:name=\"NP0\"><number:currency-symbol>$</number:currency-symbol>" +
             twoPlaces +
             "</number:currency-style><number:currency-style style:name=\"N\"><number:text>(</number:text>"
             "<number:currency-symbol>$</number:currency-symbol>" +
             twoPlaces +
             "<number:text>)</number:text><style:map style:condition=\"value()&gt;=0\" "
             "style:apply-style-name=\"NP0\"/>"
             "</number:currency-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"currency\" office:currency=\"USD\" "
              "office:value=\"-3.5\"",
              "-3.5"),
         "($3.50)"},
        {"percentage",
         "<number:percentage-style style:name=\"N\">" + twoPlaces +
             "<number:text>%</number:text></number:percentage-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"percentage\" office:value=\"0.125\"", "0.125"),
         "12.50%"},
        {"scientific",
         "<number:number-style style:name=\"N\"><number:scientific-number number:decimal-places=\"2\" "
         "number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\"/></number:number-style>",
         floatCell("12345", "ce1", ""), "1.23E+04"},
        {"fraction",
         "<number:number-style style:name=\"N\"><number:fraction number:min-integer-digits=\"0\" "
         "number:min-numerator-digits=\"1\" number:min-denominator-digits=\"1\"/></number:number-style>",
         floatCell("2.75", "ce1", "2.75"), "2 3/4"},
        {"date",
         "<number:date-style style:name=\"N\"><number:month number:textual=\"true\" number:style=\"long\"/>"
         "<number:text> </number:text><number:day/><number:text>, </number:text><number:year "
         "number:style=\"long\"/>"
         "</number:date-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"2024-02-29\"",
              "29/02/2024"),
         "February 29, 2024"},
        {"elapsed time",
         "<number:time-style style:name=\"N\" number:truncate-on-overflow=\"false\"><number:hours/>"
         "<number:text>:</number:text><number:minutes number:style=\"long\"/><number:text>:</number:text>"
         "<number:seconds number:style=\"long\"/></number:time-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"time\" office:time-value=\"PT36H05M00S\"",
              "12:05:00"),
         "36:05:00"},
        {"time of day",
         "<number:time-style style:name=\"N\"><number:hours/><number:text>:</number:text>"
         "<number:minutes number:style=\"long\"/><number:text> "
         "</number:text><number:am-pm/></number:time-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"time\" office:time-value=\"PT13H45M00S\"", ""),
         "1:45 PM"},
        {"boolean", "<number:boolean-style style:name=\"N\"><number:boolean/></number:boolean-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"boolean\" office:boolean-value=\"false\"",
              "WAHR"),
         "FALSE"},
        {"a text style leaves a string cell's text",
         "<number:text-style style:name=\"N\"><number:text>id "
         "</number:text><number:text-content/></number:text-style>",
         cell("table:style-name=\"ce1\" office:value-type=\"string\"", "007"), "007"},
        {"an unknown element leaves the stored text",
         "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\"/>"
         "<number:fill-character>*</number:fill-character></number:number-style>",
         floatCell("5", "ce1", "5****"), "5****"},
        {"General leaves the stored text",
         "<number:number-style style:name=\"N\"><number:number "
         "number:min-integer-digits=\"1\"/></number:number-style>",
         floatCell("123456789012", "ce1", "123456789012"), "123456789012"},
        {"separators of another language leave the stored text",
         "<number:number-style style:name=\"N\" number:language=\"de\" number:country=\"DE\">" + twoPlaces +
             "</number:number-style>",
         floatCell("1.5", "ce1", "1,50"), "1,50"},
    };
    for (const KindCase& c : cases) {
        excel::Worksheet& sheet = open(c.numberStyle + cellStyle("ce1", "N"), row(c.cell));
        EXPECT_EQ(sheet.cellText(1, 1), c.shown) << c.what;
        EXPECT_EQ(sheet.cell(1, 1).text, c.shown) << c.what;
        EXPECT_EQ(firstRow(sheet, 1), std::vector<std::string>{c.shown}) << c.what;
    }
}

TEST_F(StyledCellsTest, TheCellKeepsItsValueAndGivesTheCode)
{
    excel::Worksheet& sheet = open(
        "<number:date-style style:name=\"N\"><number:day number:style=\"long\"/><number:text>.</number:text>"
        "<number:month number:style=\"long\"/><number:text>.</number:text><number:year "
        "number:style=\"long\"/>"
        "</number:date-style>" +
            cellStyle("ce1", "N"),
        row(cell("table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"2024-02-29\"", "") +
            floatCell("7", "")));
    const excel::Cell date = sheet.cell(1, 1);
    EXPECT_EQ(date.value, excel::CellValue(45351.0));
    EXPECT_EQ(date.numberFormat, "dd\".\"mm\".\"yyyy");
    EXPECT_EQ(date.text, "29.02.2024");
    EXPECT_EQ(m_book->formatTraits(date.numberFormat).kind, excel::FormatTraits::Kind::Date);
    // No style: the stored text and the code of the value's meaning, as before.
    EXPECT_EQ(sheet.cell(1, 2), (excel::Cell{7.0, "General", "stale"}));
}

TEST_F(StyledCellsTest, DatesTheCodesCountOtherwiseKeepTheStoredText)
{
    // Format codes count days before March 1900 with a 29 February 1900 and have no dates
    // before 1900 or negative times; OpenDocument's calendar has.
    const std::string styles =
        "<number:date-style style:name=\"D\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
        "</number:date-style><number:time-style style:name=\"T\" number:truncate-on-overflow=\"false\">"
        "<number:hours/><number:text>:</number:text><number:minutes "
        "number:style=\"long\"/></number:time-style>" +
        cellStyle("date", "D") + cellStyle("time", "T");
    const auto date = [](const std::string& value, const std::string& stored) {
        return cell("table:style-name=\"date\" office:value-type=\"date\" office:date-value=\"" + value +
                        "\"",
                    stored);
    };
    excel::Worksheet& sheet =
        open(styles,
             row(date("1900-01-15", "1900-01-15") + date("1850-06-01", "1850-06-01") +
                 date("1900-03-01", "stale") +
                 cell("table:style-name=\"time\" office:value-type=\"time\" office:time-value=\"-PT2H30M\"",
                      "-2:30") +
                 cell("table:style-name=\"time\" office:value-type=\"time\" office:time-value=\"PT2H30M\"",
                      "stale")));
    EXPECT_EQ(firstRow(sheet, 5),
              (std::vector<std::string>{"1900-01-15", "1850-06-01", "1900-03-01", "-2:30", "2:30"}));
}

TEST_F(StyledCellsTest, StylesFromStylesXmlThroughParentStyles)
{
    // content.xml's automatic cell style names no number style; its parent, a common style in
    // styles.xml, names one defined there.
    const std::string common =
        "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"3\"/></number:number-style>" +
        cellStyle("Padded", "N1") + cellStyle("Child", "", "Padded");
    excel::Worksheet& sheet = open(cellStyle("ce1", "", "Child"),
                                   row(floatCell("4.25", "ce1") + floatCell("4.25", "Padded")), common);
    EXPECT_EQ(firstRow(sheet, 2), (std::vector<std::string>{"004.3", "004.3"}));
}

TEST_F(StyledCellsTest, ColumnRowAndDocumentDefaults)
{
    const std::string styles =
        "<number:number-style style:name=\"Two\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:number-style style:name=\"Four\"><number:number number:decimal-places=\"0\" "
        "number:min-integer-digits=\"4\"/></number:number-style>" +
        cellStyle("two", "Two") + cellStyle("four", "Four") + cellStyle("plain", "");
    const std::string columns =
        "<table:table-column table:number-columns-repeated=\"2\" table:default-cell-style-name=\"two\"/>"
        "<table:table-column table:default-cell-style-name=\"plain\"/>"
        "<table:table-column table:number-columns-repeated=\"2\" table:default-cell-style-name=\"four\"/>";
    // One repeated cell across columns of three defaults is shown by each column's.
    const std::string repeated =
        "<table:table-cell table:number-columns-repeated=\"6\" office:value-type=\"float\" "
        "office:value=\"5\"><text:p>5</text:p></table:table-cell>";
    excel::Worksheet& sheet =
        open(styles,
             row(repeated) + row(repeated, " table:default-cell-style-name=\"four\"") +
                 row(floatCell("5", "plain", "5") + floatCell("5", "two") + floatCell("5", "", "5")),
             "", columns);
    EXPECT_EQ(firstRow(sheet, 6), (std::vector<std::string>{"5.00", "5.00", "5", "0005", "0005", "5"}));
    // The row's default cell style comes before the columns'.
    std::vector<std::string> texts;
    sheet.rowTexts(2, 1, 6, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"0005", "0005", "0005", "0005", "0005", "0005"}));
    // A cell's own style comes before both, even one without a number style.
    sheet.rowTexts(3, 1, 3, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"5", "5.00", "5"}));

    // The document's default cell style serves cells without any style.
    const std::string defaults =
        "<number:number-style style:name=\"Zeros\"><number:number number:decimal-places=\"0\" "
        "number:min-integer-digits=\"3\"/></number:number-style>"
        "<style:default-style style:family=\"table-cell\" style:data-style-name=\"Zeros\"/>";
    excel::Worksheet& plain = open("", row(floatCell("7", "", "7")), defaults);
    EXPECT_EQ(plain.cellText(1, 1), "007");
}

TEST_F(StyledCellsTest, ContentStylesComeBeforeStylesXml)
{
    const std::string inStyles =
        "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"3\" "
        "number:min-integer-digits=\"1\"/></number:number-style>";
    const std::string inContent =
        "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/></number:number-style>";
    excel::Worksheet& sheet = open(inContent + cellStyle("ce1", "N"), row(floatCell("2", "ce1")), inStyles);
    EXPECT_EQ(sheet.cellText(1, 1), "2.0");
}

TEST_F(StyledCellsTest, RowTextsFromTwoThreadsAtOnceAreTheOnesOfOne)
{
    // Once a sheet says it shares its row texts, two threads may render rows at once: each
    // style's code is first rendered there, on whichever thread comes first.
    const std::string styles =
        "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
        "<number:date-style style:name=\"N2\"><number:year "
        "number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/></number:date-style>"
        "<number:percentage-style style:name=\"N3\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>" +
        cellStyle("ce1", "N1") + cellStyle("ce2", "N2") + cellStyle("ce3", "N3");
    std::string rows;
    constexpr int32_t kRows = 3000;
    for (int32_t r = 1; r <= kRows; ++r)
        rows += row(floatCell(std::to_string(r * 1.5), "ce1") +
                    cell("table:style-name=\"ce2\" office:value-type=\"date\" office:date-value=\"20" +
                             std::to_string(10 + r % 20) + "-0" + std::to_string(1 + r % 9) + "-15\"",
                         "stale") +
                    floatCell(std::to_string(r % 100 / 100.0), "ce3") +
                    floatCell(std::to_string(r), "", std::to_string(r)) +
                    cell("office:value-type=\"string\"", "text " + std::to_string(r)));
    excel::Worksheet& sheet = open(styles, rows);
    ASSERT_TRUE(sheet.prepareRowTextsForThreads());
    std::vector<std::vector<std::string>> twoThreads(kRows);
    const auto render = [&](int32_t first) {
        for (int32_t r = first; r <= kRows; r += 2)
            sheet.rowTexts(r, 1, 5, twoThreads[static_cast<size_t>(r - 1)]);
    };
    std::thread other(render, 2);
    render(1);
    other.join();

    excel::Worksheet& alone = open(styles, rows);
    std::vector<std::string> texts;
    for (int32_t r = 1; r <= kRows; ++r) {
        alone.rowTexts(r, 1, 5, texts);
        ASSERT_EQ(twoThreads[static_cast<size_t>(r - 1)], texts) << "row " << r;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"4,500.00", "2010-04", "0.0%", "3000", "text 3000"}));
}

} // namespace
} // namespace sw::ods
