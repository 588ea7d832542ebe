#include "convert/Excel1.h"

#include "convert/Cores.h"
#include "convert/excel/ServerError.h"
#include "tests/support/MemoryWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::convert {
namespace {
using test::MemoryWorkbook;
using testing::ElementsAre;

ConversionOptions options(CommandMode mode, std::string delimiter = "'", bool semicolon = false)
{
    ConversionOptions o;
    o.statements.mode = mode;
    o.statements.delimiter = std::move(delimiter);
    o.statements.semicolon = semicolon;
    return o;
}

// Each walker as one run of its own: a writer over `results`, finished when the walk ends.
template <class Walk>
void walkAlone(const ConversionOptions& o, VectorResults& results, ClearResults clear, Walk walk)
{
    sql::StatementWriter writer(o.statements, results);
    walk(WalkTarget{writer, 1, clear});
    writer.finish();
}

void entire(MemoryWorkbook& book, const ConversionOptions& o, VectorResults& results,
            ClearResults clear = ClearResults::Yes)
{
    walkAlone(o, results, clear, [&](WalkTarget target) { ConvertEntireWorkbook(book, o, target); });
}

void active(MemoryWorkbook& book, const ConversionOptions& o, VectorResults& results)
{
    walkAlone(o, results, ClearResults::Yes, [&](WalkTarget target) { ConvertActiveSheet(book, o, target); });
}

void block(MemoryWorkbook& book, const excel::Range& range, const ConversionOptions& o,
           VectorResults& results)
{
    walkAlone(o, results, ClearResults::No, [&](WalkTarget target) { ConvertBlock(book, range, o, target); });
}

constexpr auto kCreate = CommandMode::CreateTableThenInsert;
constexpr auto kInsert = CommandMode::InsertOnly;

TEST(ConvertEntireWorkbookTest, WalksWorksheetsAndSkipsOnlyThoseWithoutContent)
{
    MemoryWorkbook book;
    book.addWorksheet("Sheet1").setRows(1, 1, {{"a", "b"}, {"c", "d"}});
    book.addWorksheet("Sheet2");
    book.addWorksheet("Sheet3").setText(1, 1, "only A1");
    book.addWorksheet("Sheet4").setCell(1, 1, {std::monostate{}, "0.00", ""}); // a styled blank
    VectorResults results;
    entire(book, options(kCreate, "'", true), results);
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE 'Table1_Sheet1' ('fld1' text,'fld2' text);",
                                           "INSERT INTO 'Table1_Sheet1' VALUES ('a','b');",
                                           "INSERT INTO 'Table1_Sheet1' VALUES ('c','d');",
                                           "CREATE TABLE 'Table1_Sheet3' ('fld1' text);",
                                           "INSERT INTO 'Table1_Sheet3' VALUES ('only A1');"));
}

TEST(ConvertEntireWorkbookTest, PickedSheetsByNameOrPlaceInTheOrderGiven)
{
    MemoryWorkbook book;
    book.addWorksheet("Orders").setText(1, 1, "o");
    book.addWorksheet("2").setText(1, 1, "named two");
    book.addWorksheet("Notes").setText(1, 1, "n");
    ConversionOptions o = options(kInsert);
    // A name before a place, without regard to case; a sheet picked twice is walked once.
    o.sheets = {"notes", "2", "1", "NOTES", "3"};
    VectorResults results;
    entire(book, o, results);
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_Notes' VALUES ('n')",
                                           "INSERT INTO 'Table1_2' VALUES ('named two')",
                                           "INSERT INTO 'Table1_Orders' VALUES ('o')"));

    o.sheets = {"Orders", "Totals"};
    results.lines.clear();
    try {
        entire(book, o, results);
        ADD_FAILURE() << "a sheet that is not there was walked";
    } catch (const excel::ServerError& error) {
        EXPECT_STREQ(error.what(), "it has no worksheet named \"Totals\", nor one at that place; its 3 "
                                   "worksheets are \"Orders\", \"2\", \"Notes\".");
    }
    EXPECT_TRUE(results.lines.empty()) << "nothing is walked before every pick is found";
}

TEST(ConvertEntireWorkbookTest, EachSheetIsItsOwnTableAndChartSheetsAreLeftOut)
{
    MemoryWorkbook book;
    book.addWorksheet("Sales 2020").setRows(1, 1, {{"a", "b"}});
    book.addChartSheet("Chart1");
    book.addWorksheet("Bob's").setRows(1, 1, {{"c"}, {"d"}});
    VectorResults results;
    entire(book, options(kCreate, "["), results);
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE [Table1_Sales 2020] ([fld1] text,[fld2] text)",
                                           "INSERT INTO [Table1_Sales 2020] VALUES ('a','b')",
                                           "CREATE TABLE [Table1_Bob's] ([fld1] text)",
                                           "INSERT INTO [Table1_Bob's] VALUES ('c')",
                                           "INSERT INTO [Table1_Bob's] VALUES ('d')"));
}

TEST(ConvertEntireWorkbookTest, SelectsEachWalkedSheetOnly)
{
    MemoryWorkbook book;
    auto& walked = book.addWorksheet("Data").setRows(1, 1, {{"a", "b"}});
    auto& skipped = book.addWorksheet("Empty");
    VectorResults results;
    entire(book, options(kInsert), results);
    EXPECT_EQ(walked.selectCount(), 1);
    EXPECT_EQ(skipped.selectCount(), 0);
}

TEST(ConvertEntireWorkbookTest, ClearsResultsUnlessTold)
{
    MemoryWorkbook book;
    book.addWorksheet("S").setRows(1, 1, {{"a", "b"}});
    VectorResults results;
    results.append("earlier");
    entire(book, options(kInsert), results, ClearResults::No);
    EXPECT_THAT(results.lines, ElementsAre("earlier", "INSERT INTO 'Table1_S' VALUES ('a','b')"));
    entire(book, options(kInsert), results);
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_S' VALUES ('a','b')"));
}

TEST(ConvertEntireWorkbookTest, ErrorEndsTheWalkAndKeepsLinesMade)
{
    MemoryWorkbook book;
    book.addWorksheet("One").setRows(1, 1, {{"a", "b"}});
    auto& two = book.addWorksheet("Two").setRows(1, 1, {{"c", "d"}, {"e", "f"}, {"g", "h"}});
    two.failOnRow(2, "read failed");
    book.addWorksheet("Three").setRows(1, 1, {{"i", "j"}});
    VectorResults results;
    EXPECT_THROW(entire(book, options(kInsert), results), excel::ServerError);
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_One' VALUES ('a','b')",
                                           "INSERT INTO 'Table1_Two' VALUES ('c','d')"));
}

TEST(ConvertEntireWorkbookTest, SheetThatCannotBeSelectedStopsTheWalk)
{
    MemoryWorkbook book;
    book.addWorksheet("One").setRows(1, 1, {{"a", "b"}}).failSelect("cannot select");
    book.addWorksheet("Two").setRows(1, 1, {{"c", "d"}});
    VectorResults results;
    EXPECT_THROW(entire(book, options(kInsert), results), excel::ServerError);
    EXPECT_TRUE(results.lines.empty());
}

TEST(ConvertActiveSheetTest, AreaStartsAtA1WhateverTheFirstUsedCell)
{
    MemoryWorkbook book;
    book.addWorksheet("Other").setRows(1, 1, {{"x", "y"}});
    book.addWorksheet("Data").setRows(3, 3, {{"a", "b"}, {"c", "d"}});
    book.setActiveTab(1);
    VectorResults results;
    active(book, options(kCreate, ""), results);
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE Table1 (fld1 text,fld2 text,fld3 text,fld4 text)",
                                           "INSERT INTO Table1 VALUES ('','','','')",
                                           "INSERT INTO Table1 VALUES ('','','','')",
                                           "INSERT INTO Table1 VALUES ('','','a','b')",
                                           "INSERT INTO Table1 VALUES ('','','c','d')"));
}

TEST(ConvertActiveSheetTest, EmptyActiveSheetGivesOneEmptyValue)
{
    MemoryWorkbook book;
    book.addWorksheet("Empty");
    VectorResults results;
    active(book, options(kInsert), results);
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('')"));
}

TEST(ConvertActiveSheetTest, ChartAsActiveSheetRaisesAfterClearing)
{
    MemoryWorkbook book;
    book.addChartSheet("Chart1");
    book.addWorksheet("Data").setText(1, 1, "a");
    VectorResults results;
    results.append("earlier");
    try {
        active(book, options(kInsert), results);
        FAIL() << "expected an error";
    } catch (const excel::ServerError& e) {
        EXPECT_STREQ(e.what(), "\"Chart1\" is a chart sheet: it has no cells to convert.");
    }
    EXPECT_TRUE(results.lines.empty());
}

TEST(ConvertBlockTest, WalksTheBlockOnItsOwnSheetAndAppends)
{
    MemoryWorkbook book;
    book.addWorksheet("Active");
    auto& sheet = book.addWorksheet("Data");
    sheet.setRows(1, 1,
                  {{"a1", "b1", "c1", "d1", "e1"},
                   {"a2", "b2", "c2", "d2", "e2"},
                   {"a3", "b3", "c3", "d3", "e3"},
                   {"a4", "b4", "c4", "d4", "e4"},
                   {"a5", "b5", "c5", "d5", "e5"}});
    VectorResults results;
    results.append("earlier");
    block(book, excel::Range(sheet, 2, 2, 5, 4), options(kCreate), results);
    EXPECT_THAT(results.lines,
                ElementsAre("earlier", "CREATE TABLE 'Table1' ('fld1' text,'fld2' text,'fld3' text)",
                            "INSERT INTO 'Table1' VALUES ('b2','c2','d2')",
                            "INSERT INTO 'Table1' VALUES ('b3','c3','d3')",
                            "INSERT INTO 'Table1' VALUES ('b4','c4','d4')",
                            "INSERT INTO 'Table1' VALUES ('b5','c5','d5')"));
}

TEST(ConvertBlockTest, OneCellBlock)
{
    MemoryWorkbook book;
    auto& sheet = book.addWorksheet("S");
    sheet.setText(7, 3, "x");
    VectorResults results;
    block(book, sheet.Cells(7, 3), options(kCreate), results);
    EXPECT_THAT(results.lines,
                ElementsAre("CREATE TABLE 'Table1' ('fld1' text)", "INSERT INTO 'Table1' VALUES ('x')"));
}

TEST(ConvertBlockTest, BlocksBeyondSixteenBitsAreWalkedInFull)
{
    MemoryWorkbook book;
    auto& sheet = book.addWorksheet("S");
    sheet.setText(40000, 1, "last");
    VectorResults results;
    block(book, excel::Range(sheet, 1, 1, 40000, 1), options(kInsert), results);
    ASSERT_EQ(results.lines.size(), 40000U);
    EXPECT_EQ(results.lines.back(), "INSERT INTO 'Table1' VALUES ('last')");
}

TEST(AreaLimitTest, AreasBeyondTheLimitAreRefusedBeforeTheirFirstLine)
{
    MemoryWorkbook book;
    book.addWorksheet("Small").setRows(1, 1, {{"a", "b"}});
    book.addWorksheet("Far apart")
        .setText(1, 1, "first")
        .setText(excel::kMaxRows, excel::kMaxColumns, "last");
    VectorResults results;
    try {
        entire(book, options(kInsert), results);
        FAIL() << "expected AreaTooLargeError";
    } catch (const AreaTooLargeError& e) {
        EXPECT_STREQ(e.what(),
                     "Sheet \"Far apart\": the area A1:XFD1048576 holds 17,179,869,184 cells, more than "
                     "the limit of 200,000,000. Convert a block of it instead, or raise the limit.");
    }
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_Small' VALUES ('a','b')"));

    ConversionOptions limited = options(kInsert);
    limited.maxCells = 6;
    auto& sheet = book.addWorksheet("Block");
    results.clear();
    block(book, excel::Range(sheet, 2, 2, 4, 3), limited, results); // 6 cells: allowed
    EXPECT_EQ(results.lines.size(), 3U);
    EXPECT_THROW(block(book, excel::Range(sheet, 2, 2, 4, 4), limited, results), AreaTooLargeError);
}

// A sheet laid out the way people lay them out: a title, a header row that starts at C3, an
// empty row in the middle, an error and placeholder texts, a formatted but empty cell far away.
MemoryWorkbook reportBook()
{
    MemoryWorkbook book;
    auto& sheet = book.addWorksheet("Report");
    sheet.setRows(
        3, 3,
        {{"Name", " name ", "", "Score"}, {"Ann", "x", "", ""}, {"", "", "", ""}, {"N/A", "y", "z", "3"}});
    sheet.setCell(4, 6, {excel::ErrorCode{"#N/A"}, "General", "#N/A"});
    sheet.setCell(20, 12, {std::monostate{}, "0.00", ""});
    return book;
}

ConversionOptions sqliteTables()
{
    ConversionOptions o;
    o.statements.dialect = sql::DialectId::Sqlite;
    o.statements.semicolon = false;
    o.tables.trimArea = true;
    o.tables.headerRow = true;
    return o;
}

TEST(TableOptionsTest, HeaderTrimNullsAndEmptyRows)
{
    MemoryWorkbook book = reportBook();
    ConversionOptions o = sqliteTables();
    o.tables.skipEmptyRows = true;
    o.tables.emptyAsNull = true;
    o.tables.errorsAsNull = true;
    o.tables.nullTexts = {"N/A"};
    VectorResults results;
    active(book, o, results);
    // Header names are trimmed, "fldN" where empty, and kept apart ignoring case.
    EXPECT_THAT(
        results.lines,
        ElementsAre("CREATE TABLE \"Table1\" (\"Name\" text,\"name_2\" text,\"fld3\" text,\"Score\" text)",
                    "INSERT INTO \"Table1\" VALUES ('Ann','x',NULL,NULL)",
                    "INSERT INTO \"Table1\" VALUES (NULL,'y','z','3')"));

    // Each option alone: the empty row stays, empty cells and errors keep their texts.
    o = sqliteTables();
    results.lines.clear();
    active(book, o, results);
    EXPECT_THAT(results.lines, ElementsAre(testing::StartsWith("CREATE TABLE"),
                                           "INSERT INTO \"Table1\" VALUES ('Ann','x','','#N/A')",
                                           "INSERT INTO \"Table1\" VALUES ('','','','')",
                                           "INSERT INTO \"Table1\" VALUES ('N/A','y','z','3')"));
}

TEST(TableOptionsTest, BlankCellsAreTextUnlessAskedToBeNull)
{
    MemoryWorkbook book;
    book.addWorksheet("S")
        .setRows(1, 1, {{"n", "note"}})
        .setCell(2, 1, {1.0, "General", "1"})
        .setText(2, 2, "  ")
        .setText(3, 1, " \t")
        .setText(3, 2, "x");
    ConversionOptions o = sqliteTables();
    o.tables.inferTypes = true;
    VectorResults results;
    active(book, o, results);
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE \"Table1\" (\"n\" text,\"note\" text)",
                                           "INSERT INTO \"Table1\" VALUES ('1','  ')",
                                           "INSERT INTO \"Table1\" VALUES (' \t','x')"));
    // As NULL, blanks neither reach a column nor make a typed one text.
    o.tables.blankAsNull = true;
    results.lines.clear();
    active(book, o, results);
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE \"Table1\" (\"n\" INTEGER,\"note\" text)",
                                           "INSERT INTO \"Table1\" VALUES (1,NULL)",
                                           "INSERT INTO \"Table1\" VALUES (NULL,'x')"));
}

TEST(TableOptionsTest, ColumnsNamedByTypeOptionsTakeThatTypeAndCellsThatDoNotFitAreNamed)
{
    MemoryWorkbook book;
    book.addWorksheet("S")
        .setRows(1, 1, {{"zip", "price", "note"}})
        .setCell(2, 1, {2134.0, "00000", "02134"})
        .setCell(2, 2, {5.0, "General", "5"})
        .setText(2, 3, "12");
    ConversionOptions o = sqliteTables();
    o.tables.inferTypes = true;
    o.tables.columnTypes = {{"price", {sql::ColumnType::Kind::Decimal, 12, 2}},
                            {"C", {sql::ColumnType::Kind::Text}}};
    VectorResults results;
    active(book, o, results);
    EXPECT_THAT(results.lines,
                ElementsAre("CREATE TABLE \"Table1\" (\"zip\" text,\"price\" DECIMAL(12,2),\"note\" text)",
                            "INSERT INTO \"Table1\" VALUES ('02134',5,'12')"));
    // A zip code forced to a number is written as one; a text cell in a number column is
    // refused, named by its cell.
    o.tables.columnTypes = {{"A", {sql::ColumnType::Kind::BigInt}}};
    results.lines.clear();
    active(book, o, results);
    EXPECT_THAT(results.lines, ElementsAre(testing::StartsWith("CREATE TABLE \"Table1\" (\"zip\" INTEGER,"),
                                           "INSERT INTO \"Table1\" VALUES (2134,5,'12')"));
    // A name that names no column is noted.
    o.tables.columnTypes = {{"nowhere", {sql::ColumnType::Kind::Integer}}};
    VectorResults noted;
    sql::StatementWriter writer(o.statements, noted);
    ConvertActiveSheet(book, o, {writer});
    EXPECT_THAT(writer.takeNotes(), testing::Contains("sheet \"S\": no column \"nowhere\" for --type"));
    o.tables.columnTypes = {{"note", {sql::ColumnType::Kind::Integer}}};
    try {
        active(book, o, results);
        FAIL() << "expected a StatementError";
    } catch (const sql::StatementError& e) {
        EXPECT_STREQ(e.what(),
                     "sheet \"S\", cell C2: \"12\" does not fit the type --type gives column \"note\"");
    }
}

TEST(TableOptionsTest, MergedAreasFillFromTheirTopLeftCellWhenAsked)
{
    // A1:B1 is one header over two columns; A2:A3 one region over two rows, whose numbers beside
    // it keep column B an integer column when the text is filled in only where it is merged.
    MemoryWorkbook book;
    test::MemoryWorksheet& sheet = book.addWorksheet("S");
    sheet.setText(1, 1, "Region").setText(1, 3, "Total").setText(2, 1, "North");
    for (int32_t row = 2; row <= 4; ++row) {
        sheet.setCell(row, 2, {double(row), "General", std::to_string(row)});
        sheet.setCell(row, 3, {double(row * 10), "General", std::to_string(row * 10)});
    }
    sheet.setText(4, 1, "South").merge({1, 1, 1, 2}).merge({2, 1, 3, 1});
    ConversionOptions o = sqliteTables();
    o.tables.inferTypes = true;
    o.tables.fillMerged = true;
    VectorResults results;
    active(book, o, results);
    EXPECT_THAT(
        results.lines,
        ElementsAre("CREATE TABLE \"Table1\" (\"Region\" text,\"Region_2\" INTEGER,\"Total\" INTEGER)",
                    "INSERT INTO \"Table1\" VALUES ('North',2,20)",
                    "INSERT INTO \"Table1\" VALUES ('North',3,30)",
                    "INSERT INTO \"Table1\" VALUES ('South',4,40)"));

    // A block that starts inside a merged area still takes the area's top-left cell.
    o.tables.headerRow = false;
    results.lines.clear();
    block(book, excel::Range(sheet, 3, 1, 3, 3), o, results);
    EXPECT_THAT(results.lines, ElementsAre(testing::StartsWith("CREATE TABLE"),
                                           "INSERT INTO \"Table1\" VALUES ('North',3,30)"));
    o.tables.headerRow = true;

    // Without the option the merged cells stay empty.
    o.tables.fillMerged = false;
    results.lines.clear();
    active(book, o, results);
    EXPECT_THAT(results.lines, testing::Contains("INSERT INTO \"Table1\" VALUES ('',3,30)"));
}

// Large areas are read on other threads while the lines before are written; with one thread
// they are read in turn. Both give the same lines, whatever the options ask of the cells.
TEST(TableOptionsTest, LargeAreasGiveTheSameLinesOnOneCoreAsOnTwo)
{
    MemoryWorkbook book;
    test::MemoryWorksheet& sheet = book.addWorksheet("S");
    sheet.setRows(1, 1, {{"Id", "Price", "Day", "Name", "Flag", "Late text", "Note"}});
    for (int32_t row = 2; row <= 4000; ++row) {
        if (row % 97 == 0)
            continue; // an empty row
        sheet.setCell(row, 1, {double(row), "General", std::to_string(row)});
        sheet.setCell(row, 2, {row * 1.25, "0.00", ""});
        sheet.setCell(row, 3, {45000.0 + row, "m/d/yyyy", "day " + std::to_string(row)});
        sheet.setText(row, 4, row % 11 == 0 ? "N/A" : "name " + std::to_string(row % 50));
        sheet.setCell(row, 5, {row % 2 == 0, "General", row % 2 == 0 ? "TRUE" : "FALSE"});
        if (row == 3900)
            sheet.setText(row, 6, "text at last");
        else
            sheet.setCell(row, 6, {double(row % 7), "General", std::to_string(row % 7)});
        if (row % 13 == 0)
            sheet.setCell(row, 7, {excel::ErrorCode{"#N/A"}, "General", "#N/A"});
    }
    sheet.merge({10, 7, 30, 7});
    sheet.setText(10, 7, "merged note");

    ConversionOptions typed = sqliteTables();
    typed.tables.inferTypes = true;
    typed.tables.skipEmptyRows = true;
    typed.tables.fillMerged = true;
    ConversionOptions nulls = typed;
    nulls.tables.emptyAsNull = true;
    nulls.tables.errorsAsNull = true;
    nulls.tables.nullTexts = {"N/A"};
    nulls.tables.fillMerged = false;
    ConversionOptions raw = sqliteTables();
    raw.tables.values = ValueMode::Iso;
    const ConversionOptions texts; // every cell's text: rendered on two threads
    for (const ConversionOptions& o : {typed, nulls, raw, texts}) {
        VectorResults twoCores;
        {
            const ThreadBudgetOverride twoThreads(2);
            active(book, o, twoCores);
        }
        VectorResults oneCore;
        {
            const ThreadBudgetOverride oneThread(1);
            active(book, o, oneCore);
        }
        ASSERT_GT(twoCores.lines.size(), 3900u);
        EXPECT_EQ(twoCores.lines, oneCore.lines);
    }
}

TEST(TableOptionsTest, CellsNamedInMessagesKeepTheirPlaceAfterSkippedRows)
{
    MemoryWorkbook book;
    book.addWorksheet("S").setRows(2, 2, {{"a", "b"}, {"", ""}, {"c", std::string("d\0e", 3)}});
    ConversionOptions o = sqliteTables();
    o.tables.skipEmptyRows = true;
    VectorResults results;
    try {
        active(book, o, results);
        FAIL() << "expected a StatementError";
    } catch (const sql::StatementError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("sheet \"S\", cell C4:"));
    }
}

TEST(TableOptionsTest, AreasWiderThanTheDialectsTablesAreRefusedUnlessTrimmed)
{
    MemoryWorkbook book;
    book.addWorksheet("Wide").setText(1, 1, "a").setCell(2, 1700, {std::monostate{}, "0.00", ""});
    ConversionOptions o;
    o.statements.dialect = sql::DialectId::Postgresql;
    VectorResults results;
    try {
        entire(book, o, results);
        FAIL() << "expected AreaTooLargeError";
    } catch (const AreaTooLargeError& e) {
        EXPECT_STREQ(e.what(),
                     "Sheet \"Wide\": the area A1:BMJ2 has 1,700 columns, more than a postgresql table "
                     "takes (1,600). Trim the area to its cells (--trim) or convert a block of it.");
    }
    o.tables.trimArea = true;
    entire(book, o, results);
    EXPECT_THAT(results.lines,
                ElementsAre("SET client_encoding = 'UTF8';", "SET standard_conforming_strings = on;",
                            "CREATE TABLE \"Table1_Wide\" (\"fld1\" text);",
                            "INSERT INTO \"Table1_Wide\" VALUES ('a');"));
}

} // namespace
} // namespace sw::convert

namespace sw::convert {
namespace {

// Read by columns, each column of the area is one INSERT, its cells from top to bottom, and the
// table has as many fields as the area has rows; the same cells read left to right for contrast.
struct ReadOrderCase {
    const char* what;
    ReadOrder order;
    bool header;
    bool skipEmpty;
    std::vector<std::string> lines;
};

TEST(ReadOrderTest, ColumnsBecomeRowsOfTheTable)
{
    const ReadOrderCase cases[] = {
        {"rows",
         ReadOrder::Rows,
         false,
         false,
         {"CREATE TABLE 'Table1' ('fld1' text,'fld2' text,'fld3' text)",
          "INSERT INTO 'Table1' VALUES ('a','b','')", "INSERT INTO 'Table1' VALUES ('c','d','')",
          "INSERT INTO 'Table1' VALUES ('e','f','')"}},
        {"columns",
         ReadOrder::Columns,
         false,
         false,
         {"CREATE TABLE 'Table1' ('fld1' text,'fld2' text,'fld3' text)",
          "INSERT INTO 'Table1' VALUES ('a','c','e')", "INSERT INTO 'Table1' VALUES ('b','d','f')",
          "INSERT INTO 'Table1' VALUES ('','','')"}},
        // With table options: the first column names the fields, an empty column is skipped.
        {"columns with a header column",
         ReadOrder::Columns,
         true,
         true,
         {"CREATE TABLE 'Table1' ('a' text,'c' text,'e' text)", "INSERT INTO 'Table1' VALUES ('b','d','f')"}},
    };
    MemoryWorkbook book;
    book.addWorksheet("S").setRows(1, 1, {{"a", "b", ""}, {"c", "d", ""}, {"e", "f", ""}});
    for (const ReadOrderCase& c : cases) {
        ConversionOptions o = options(kCreate);
        o.readOrder = c.order;
        o.tables.headerRow = c.header;
        o.tables.skipEmptyRows = c.skipEmpty;
        VectorResults results;
        block(book, excel::Range(book.ActiveSheet(), 1, 1, 3, 3), o, results);
        EXPECT_EQ(results.lines, c.lines) << c.what;
    }
}

TEST(ReadOrderTest, ByColumnsMergedCellsTypesAndMessagesFollowTheColumns)
{
    MemoryWorkbook book;
    test::MemoryWorksheet& sheet = book.addWorksheet("S");
    sheet.setText(1, 1, "Year").setText(2, 1, "Sales");
    sheet.setCell(1, 2, {2023.0, "General", "2023"}).setCell(2, 2, {5.0, "General", "5"});
    sheet.setCell(1, 3, {2024.0, "General", "2024"}).setCell(2, 3, {7.0, "General", "7"});
    sheet.setCell(1, 4, {2025.0, "General", "2025"}).merge({1, 4, 2, 4});
    ConversionOptions o;
    o.statements.dialect = sql::DialectId::Sqlite;
    o.statements.semicolon = false;
    o.readOrder = ReadOrder::Columns;
    o.tables.headerRow = true;
    o.tables.inferTypes = true;
    for (const bool fill : {true, false}) {
        o.tables.fillMerged = fill;
        VectorResults results;
        block(book, excel::Range(sheet, 1, 1, 2, 4), o, results);
        EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE \"Table1\" (\"Year\" INTEGER,\"Sales\" INTEGER)",
                                               "INSERT INTO \"Table1\" VALUES (2023,5)",
                                               "INSERT INTO \"Table1\" VALUES (2024,7)",
                                               fill ? "INSERT INTO \"Table1\" VALUES (2025,2025)"
                                                    : "INSERT INTO \"Table1\" VALUES (2025,NULL)"));
    }

    // A value the dialect cannot take is named by its own cell: down the column, not across.
    test::MemoryWorksheet& texts = book.addWorksheet("T");
    texts.setText(1, 1, "k").setText(2, 1, std::string("x\0y", 3));
    for (const bool options : {false, true}) {
        o.tables = {};
        o.tables.trimArea = options;
        VectorResults results;
        try {
            block(book, excel::Range(texts, 1, 1, 2, 1), o, results);
            ADD_FAILURE() << "expected a StatementError";
        } catch (const sql::StatementError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("sheet \"T\", cell A2:"));
        }
    }
}

TEST(ReadOrderTest, TooManyRowsForTheDialectsFieldsAreRefusedByColumns)
{
    MemoryWorkbook book;
    book.addWorksheet("Tall").setText(1, 1, "a").setText(1700, 1, "b");
    ConversionOptions o;
    o.statements.dialect = sql::DialectId::Postgresql;
    o.readOrder = ReadOrder::Columns;
    VectorResults results;
    try {
        entire(book, o, results);
        FAIL() << "expected AreaTooLargeError";
    } catch (const AreaTooLargeError& e) {
        EXPECT_STREQ(e.what(),
                     "Sheet \"Tall\": the area A1:A1700 has 1,700 rows, more than a postgresql table takes "
                     "(1,600 fields). Read it left to right, trim the area to its cells (--trim) or convert "
                     "a block of it.");
    }
}

} // namespace
} // namespace sw::convert
