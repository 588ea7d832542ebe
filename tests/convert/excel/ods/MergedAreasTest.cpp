// Merged areas of OpenDocument tables: the spans of their top-left cells, repeated cells and
// rows that begin areas of their own, clipping at the sheet's edge, damaged spans, the bound
// on what repeats may ask for, and the converter filling the covered cells from the top left.
#include "OdsTestPackage.h"

#include "convert/Excel1.h"
#include "convert/ResultsSink.h"
#include "convert/excel/ServerError.h"
#include "convert/excel/ods/OdsReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace sw::ods {
namespace {

using testing::ElementsAre;

// "B2:D3" for each area, to compare with addresses written by hand.
std::vector<std::string> addresses(const std::vector<excel::CellArea>& areas)
{
    std::vector<std::string> result;
    for (const excel::CellArea& area : areas)
        result.push_back(excel::columnName(area.firstColumn) + std::to_string(area.firstRow) + ":" +
                         excel::columnName(area.lastColumn) + std::to_string(area.lastRow));
    return result;
}

std::string row(const std::string& cells, const std::string& attributes = "")
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// A table:table-cell with `attributes`, holding text `text` when given.
std::string cell(const std::string& attributes, const std::string& text = "")
{
    if (text.empty())
        return "<table:table-cell" + attributes + "/>";
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
           "</text:p></table:table-cell>";
}

std::string spanned(const std::string& columns, const std::string& rows, const std::string& more = "")
{
    return " table:number-columns-spanned=\"" + columns + "\" table:number-rows-spanned=\"" + rows + "\"" +
           more;
}

std::string repeated(const std::string& count)
{
    return " table:number-columns-repeated=\"" + count + "\"";
}

std::string covered(int count = 1)
{
    return "<table:covered-table-cell" + (count > 1 ? repeated(std::to_string(count)) : "") + "/>";
}

class MergedAreasTest : public ::testing::Test {
protected:
    std::unique_ptr<excel::Workbook> open(const std::string& tables)
    {
        const std::string path = m_dir.file("book.ods");
        test::writeZip(path, test::spreadsheetParts(tables));
        return openOdsWorkbook(path, m_renderer);
    }

    // One table named S holding `rows`.
    std::unique_ptr<excel::Workbook> openRows(const std::string& rows)
    {
        return open("<table:table table:name=\"S\">" + rows + "</table:table>");
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(MergedAreasTest, AreasInSheetCoordinates)
{
    // Two rows by three columns from B2: the top-left cell and the cells it covers.
    auto book = openRows(
        row(cell("")) +
        row(cell("", "before") + cell(spanned("3", "2"), "merged") + covered(2) + cell("", "after")) +
        row(cell("") + covered(3) + cell("", "below")));
    excel::Worksheet& sheet = book->ActiveSheet();
    EXPECT_EQ(sheet.mergedAreas(), (std::vector<excel::CellArea>{{2, 2, 3, 4}}));
    EXPECT_EQ(sheet.cellText(2, 2), "merged");
    EXPECT_EQ(sheet.cellText(2, 5), "after");
    EXPECT_EQ(sheet.cellText(3, 5), "below");

    // Each table has its own areas, counted from its own A1.
    auto two =
        open("<table:table table:name=\"S\">" + row(cell(spanned("2", "1"), "x") + covered()) +
             "</table:table><table:table table:name=\"T\">" + row(cell("") + cell(spanned("1", "2"), "y")) +
             row(cell("") + covered()) + "</table:table>");
    EXPECT_EQ(two->Worksheets().at(0)->mergedAreas(), (std::vector<excel::CellArea>{{1, 1, 1, 2}}));
    EXPECT_EQ(two->Worksheets().at(1)->mergedAreas(), (std::vector<excel::CellArea>{{1, 2, 2, 2}}));
}

TEST_F(MergedAreasTest, SpansRepeatsAndTheSheetsEdge)
{
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> areas;
    };
    const std::string twoBeforeTheEnd = cell(repeated("16382")); // the next cell is in column XFC
    const std::string lastRow = row("", " table:number-rows-repeated=\"1048575\""); // the next row is 1048576
    const std::vector<Case> cases = {
        {"columns only", row(cell("", "a") + cell(spanned("4", "1"), "wide") + covered(3)), {"B1:E1"}},
        {"rows only (no columns attribute)",
         row(cell(" table:number-rows-spanned=\"3\"", "tall")) + row(covered()) + row(covered()),
         {"A1:A3"}},
        {"spans of one merge nothing", row(cell(spanned("1", "1"), "x")), {}},
        {"an empty top-left cell still merges",
         row(cell(spanned("2", "2")) + covered()) + row(covered(2)),
         {"A1:B2"}},
        {"covered cells begin no area",
         row(cell("", "x") + "<table:covered-table-cell" + spanned("2", "2") + "/>"),
         {}},
        {"areas side by side and one below",
         row(cell(spanned("2", "1"), "a") + covered() + cell(spanned("2", "2"), "b") + covered()) +
             row(cell(spanned("2", "1"), "c") + covered(3)),
         {"A1:B1", "C1:D2", "A2:B2"}},
        {"a repeated spanned cell: an area per repeat, each as wide as its span",
         row(cell("") + cell(repeated("3") + spanned("2", "1"), "r") + covered(3)),
         {"B1:C1", "D1:E1", "F1:G1"}},
        {"a spanned cell in a repeated row: areas in every row",
         row(cell("", "k") + cell(spanned("2", "1"), "m") + covered(), " table:number-rows-repeated=\"3\""),
         {"B1:C1", "B2:C2", "B3:C3"}},
        {"repeated both ways: copies below begin where the ones above end",
         row(cell(repeated("2") + spanned("2", "2"), "q") + covered(2), " table:number-rows-repeated=\"2\""),
         {"A1:B2", "C1:D2", "A3:B4", "C3:D4"}},
        {"clipped at the last column", row(twoBeforeTheEnd + cell(spanned("5", "1"), "edge")), {"XFC1:XFD1"}},
        {"clipped to a single cell: no area",
         row(twoBeforeTheEnd + cell("", "x") + cell(spanned("5", "1"), "edge")),
         {}},
        {"beginning past the last column: no area",
         row(twoBeforeTheEnd + cell(repeated("2")) + cell(spanned("2", "2"))),
         {}},
        {"clipped at the last row", lastRow + row(cell(spanned("2", "10"), "edge")), {"A1048576:B1048576"}},
        {"a span past any sheet", row(cell(spanned("99999999999999999999999", "2"), "all")), {"A1:XFD2"}},
    };
    for (const Case& c : cases) {
        auto book = openRows(c.rows);
        EXPECT_EQ(addresses(book->Worksheets().at(0)->mergedAreas()), c.areas) << c.what;
    }
}

TEST_F(MergedAreasTest, RepeatsPastTheEdgeKeepTheAreasThatBeginInside)
{
    // Three columns by two rows from C1048574, repeated a million times each way: 5461 areas
    // begin in each row of areas, the last clipped to XFC:XFD; two rows of areas begin inside
    // the sheet, the second clipped to row 1048576.
    auto book = openRows(row("", " table:number-rows-repeated=\"1048573\"") +
                         row(cell(repeated("2")) + cell(repeated("1000000") + spanned("3", "2")),
                             " table:number-rows-repeated=\"1000000\""));
    const std::vector<excel::CellArea> areas = book->ActiveSheet().mergedAreas();
    ASSERT_EQ(areas.size(), 2u * 5461u);
    EXPECT_EQ(addresses({areas.front(), areas[5460], areas[5461], areas.back()}),
              (std::vector<std::string>{"C1048574:E1048575", "XFC1048574:XFD1048575", "C1048576:E1048576",
                                        "XFC1048576:XFD1048576"}));
}

TEST_F(MergedAreasTest, SpansThatAreNoPositiveWholeNumberMergeNothing)
{
    // Each damaged value in one attribute beside a good span in the other: the damaged one
    // counts as one, as a damaged column repeat does.
    for (const std::string bad : {"0", "-2", "x", "", "2.5", " 2", "+2", "2x"}) {
        auto columns = openRows(row(cell(spanned(bad, "2"), "v")) + row(covered()));
        EXPECT_EQ(addresses(columns->ActiveSheet().mergedAreas()), std::vector<std::string>{"A1:A2"})
            << "columns \"" << bad << "\"";
        auto rows = openRows(row(cell(spanned("2", bad), "v") + covered()));
        EXPECT_EQ(addresses(rows->ActiveSheet().mergedAreas()), std::vector<std::string>{"A1:B1"})
            << "rows \"" << bad << "\"";
        auto both = openRows(row(cell(spanned(bad, bad), "v")));
        EXPECT_EQ(both->ActiveSheet().mergedAreas(), std::vector<excel::CellArea>{})
            << "both \"" << bad << "\"";
        EXPECT_EQ(both->ActiveSheet().cellText(1, 1), "v");
    }
}

TEST_F(MergedAreasTest, RepeatsCostNothingWithoutSpansAndAreBoundedWithThem)
{
    // A million rows of cells across the whole sheet, as LibreOffice ends sheets: no areas, at
    // once.
    const auto start = std::chrono::steady_clock::now();
    auto plain = openRows(row(cell("", "a")) +
                          row(cell(repeated("16384")), " table:number-rows-repeated=\"1048575\""));
    EXPECT_EQ(plain->ActiveSheet().mergedAreas(), std::vector<excel::CellArea>{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    const auto failure = [&](const std::string& rows) -> std::string {
        const auto begin = std::chrono::steady_clock::now();
        try {
            (void)openRows(rows);
        } catch (const excel::ServerError& error) {
            EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
            return error.what();
        }
        return "(no error)";
    };
    const auto tooMany = [&](const std::string& address) {
        return "\"" + m_dir.file("book.ods") +
               "\" is not a workbook this program can read: table \"S\" cell " + address +
               " asks for more merged areas (table:number-columns-spanned and table:number-rows-spanned) "
               "than a "
               "workbook holds.";
    };
    // One spanned cell repeated over the whole sheet would be billions of areas.
    EXPECT_EQ(
        failure(row(cell(repeated("16384") + spanned("2", "2")), " table:number-rows-repeated=\"1048576\"")),
        tooMany("A1"));
    // The bound holds for the workbook in all, not per cell: five runs of a million areas each.
    std::string rows;
    for (int i = 0; i < 5; ++i)
        rows += row(cell(repeated("1000") + spanned("2", "1")), " table:number-rows-repeated=\"1000\"");
    EXPECT_EQ(failure(rows), tooMany("A4001"));
}

TEST_F(MergedAreasTest, TheConverterFillsCoveredCellsFromTheTopLeft)
{
    // A1 "Region" heads one column; B1:C1 "Quarter" two. A2:A3 "North" is one region over two
    // rows; C4:C5 holds one number.
    auto book = openRows(row(cell("", "Region") + cell(spanned("2", "1"), "Quarter") + covered()) +
                         row(cell(spanned("1", "2"), "North") +
                             "<table:table-cell office:value-type=\"float\" "
                             "office:value=\"1\"><text:p>1</text:p></table:table-cell>"
                             "<table:table-cell office:value-type=\"float\" "
                             "office:value=\"2\"><text:p>2</text:p></table:table-cell>") +
                         row(covered() + "<table:table-cell office:value-type=\"float\" "
                                         "office:value=\"3\"><text:p>3</text:p></table:table-cell>"
                                         "<table:table-cell office:value-type=\"float\" "
                                         "office:value=\"4\"><text:p>4</text:p></table:table-cell>") +
                         row(cell("", "South") + "<table:table-cell office:value-type=\"float\" "
                                                 "office:value=\"5\"><text:p>5</text:p></table:table-cell>"
                                                 "<table:table-cell office:value-type=\"float\" "
                                                 "office:value=\"6\" table:number-rows-spanned=\"2\">"
                                                 "<text:p>6</text:p></table:table-cell>") +
                         row(cell("", "West") +
                             "<table:table-cell office:value-type=\"float\" "
                             "office:value=\"7\"><text:p>7</text:p></table:table-cell>" +
                             covered()));
    convert::ConversionOptions o;
    o.statements.dialect = sql::DialectId::Sqlite;
    o.statements.semicolon = false;
    o.tables.headerRow = true;
    o.tables.inferTypes = true;
    o.tables.fillMerged = true;
    const auto convert = [&] {
        convert::VectorResults results;
        sql::StatementWriter writer(o.statements, results);
        convert::ConvertActiveSheet(*book, o, convert::WalkTarget{writer, 1, convert::ClearResults::Yes});
        writer.finish();
        return results.lines;
    };
    EXPECT_THAT(
        convert(),
        ElementsAre(
            "CREATE TABLE \"Table1\" (\"Region\" text,\"Quarter\" INTEGER,\"Quarter_2\" INTEGER)",
            "INSERT INTO \"Table1\" VALUES ('North',1,2)", "INSERT INTO \"Table1\" VALUES ('North',3,4)",
            "INSERT INTO \"Table1\" VALUES ('South',5,6)", "INSERT INTO \"Table1\" VALUES ('West',7,6)"));

    // Without the option the covered cells stay empty.
    o.tables.fillMerged = false;
    const std::vector<std::string> unfilled = convert();
    EXPECT_THAT(unfilled, testing::Contains("INSERT INTO \"Table1\" VALUES ('',3,4)"));
    EXPECT_THAT(unfilled, testing::Contains("INSERT INTO \"Table1\" VALUES ('West',7,NULL)"));
}

} // namespace
} // namespace sw::ods
