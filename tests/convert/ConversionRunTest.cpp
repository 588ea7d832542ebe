#include "convert/ConversionRun.h"

#include "convert/excel/ServerAccess.h"
#include "convert/excel/memory/MemoryWorkbook.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakePointer.h"
#include "platform/fakes/FakeProcessProbe.h"
#include "tests/support/ScriptedBlockPrompt.h"

#include <deque>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::convert {
namespace {
using excel::memory::MemoryWorkbook;
using platform::MessageAnswer;
using platform::PointerState;
using testing::ElementsAre;

class ListRows final : public InputRows {
public:
    [[nodiscard]] int32_t count() const override { return static_cast<int32_t>(paths.size()); }
    [[nodiscard]] std::string text(int32_t index) const override { return paths.at(static_cast<size_t>(index - 1)); }
    std::vector<std::string> paths;
};

using test::ScriptedBlockPrompt;

std::string report(const std::string& description, int line)
{
    return description + "\r\nin Sheetwright2021/08/31.Form1.PushButton2_Click at line " + std::to_string(line) +
           "\r\rPlease email screenshot of this message to help@example.test";
}

class ConversionRunTest : public testing::Test {
protected:
    ConversionRunTest()
    {
        MemoryWorkbook first("first.xlsx");
        first.addWorksheet("S").setRows(1, 1, {{"a", "b"}});
        opener.add("/w/first.xlsx", first);
        MemoryWorkbook second("second.xlsx");
        second.addWorksheet("S").setRows(1, 1, {{"c", "d"}});
        opener.add("/w/second.xlsx", second);
        options.statements.mode = CommandMode::InsertOnly;
        options.statements.semicolon = false;
    }

    void run(std::vector<std::string> paths)
    {
        rows.paths = std::move(paths);
        RunConversion(rows, options, results, services);
    }

    excel::memory::MemoryOpener opener;
    ScriptedBlockPrompt prompt;
    excel::EmbeddedServer server{opener, &prompt};
    platform::fakes::FakeProcessProbe probe;
    platform::fakes::FakeMessageBoxes boxes;
    platform::fakes::FakePointer pointer;
    RunServices services{server, probe, boxes, pointer, "help@example.test"};
    ListRows rows;
    ConversionOptions options;
    VectorResults results;
};

TEST_F(ConversionRunTest, EmptyListSaysSoAndTouchesNothing)
{
    results.append("kept");
    run({});
    EXPECT_THAT(boxes.texts(), ElementsAre("No files added."));
    EXPECT_EQ(boxes.shown[0].title, "");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::None);
    EXPECT_TRUE(pointer.history.empty());
    EXPECT_THAT(results.lines, ElementsAre("kept"));
}

TEST_F(ConversionRunTest, EntireWorkbookRunKeepsTheLinesOfEveryWorkbook)
{
    results.append("from an earlier run");
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_S' VALUES ('a','b')",
                                           "INSERT INTO 'Table1_S' VALUES ('c','d')"));
    EXPECT_THAT(boxes.texts(), ElementsAre("Done."));
    EXPECT_THAT(pointer.history, ElementsAre(PointerState::Hourglass, PointerState::Hourglass, PointerState::Hourglass,
                                             PointerState::Hourglass, PointerState::Hourglass, PointerState::Hourglass,
                                             PointerState::Hourglass, PointerState::Default));
    EXPECT_THAT(opener.opened(), ElementsAre("/w/first.xlsx", "/w/second.xlsx"));
}

TEST_F(ConversionRunTest, ActiveSheetRunKeepsTheLinesOfEveryWorkbook)
{
    options.scope = Scope::ActiveSheet;
    results.append("from an earlier run");
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('a','b')", "INSERT INTO 'Table1' VALUES ('c','d')"));
}

TEST_F(ConversionRunTest, OneTransactionAndOneTableForTheWholeRun)
{
    options.statements.dialect = sql::DialectId::Sqlite;
    options.statements.mode = CommandMode::CreateTableThenInsert;
    options.statements.transaction = true;
    options.statements.rowsPerInsert = 10;
    results.append("from an earlier run");
    run({"/w/first.xlsx", "/w/missing.xlsx", "/w/second.xlsx"});
    // Each area's rows start an INSERT of their own; the last ones wait for the end of the run,
    // which writes them before the COMMIT.
    EXPECT_THAT(results.lines, ElementsAre("BEGIN", "CREATE TABLE \"Table1_S\" (\"fld1\" text,\"fld2\" text)",
                                           "INSERT INTO \"Table1_S\" VALUES ('a','b')",
                                           "INSERT INTO \"Table1_S\" VALUES ('c','d')", "COMMIT"));
}

TEST_F(ConversionRunTest, WarningDeclinedEndsTheRunQuietly)
{
    probe.running = true;
    boxes.answers = {MessageAnswer::No};
    results.append("kept");
    run({"/w/first.xlsx"});
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text, excel::kExcelOpenWarning);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_THAT(pointer.history, ElementsAre(PointerState::Hourglass, PointerState::Default));
    EXPECT_THAT(results.lines, ElementsAre("kept"));
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(ConversionRunTest, WarningShownOncePerRunAndAFailingProbeCountsAsConsent)
{
    probe.running = true;
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre(excel::kExcelOpenWarning, "Done."));

    boxes.shown.clear();
    probe.fails = true;
    run({"/w/first.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("Done."));
}

TEST_F(ConversionRunTest, MissingFileIsReportedForItsRowOnly)
{
    results.append("earlier");
    run({"/w/first.xlsx", "/w/missing.xlsx", "/w/second.xlsx"});
    const std::string noServer = "The spreadsheet server is not running for this file: it could not be opened.";
    EXPECT_THAT(boxes.texts(),
                ElementsAre(report("Cannot open \"/w/missing.xlsx\": the file does not exist.", 116), report(noServer, 120),
                            report("There is no open workbook to convert: the file could not be opened.", 126),
                            report(noServer, 152), "Done."));
    EXPECT_EQ(boxes.shown[0].title, "Application Error");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_S' VALUES ('a','b')",
                                           "INSERT INTO 'Table1_S' VALUES ('c','d')"));
}

TEST_F(ConversionRunTest, FailedFirstWorkbookLeavesEarlierResultsUntilAWalkStarts)
{
    results.append("earlier");
    run({"/w/missing.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("earlier"));
    run({"/w/missing.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_S' VALUES ('c','d')"));
}

TEST_F(ConversionRunTest, WalkerErrorKeepsLinesAndTheRunGoesOn)
{
    MemoryWorkbook charted("charted.xlsx");
    charted.addChartSheet("Chart1");
    opener.add("/w/charted.xlsx", charted);
    options.scope = Scope::ActiveSheet;
    run({"/w/first.xlsx", "/w/charted.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre(report("\"Chart1\" is a chart sheet: it has no cells to convert.", 132), "Done."));
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('a','b')", "INSERT INTO 'Table1' VALUES ('c','d')"));
}

TEST_F(ConversionRunTest, BlockRunsAppendAcrossRuns)
{
    options.scope = Scope::Block;
    prompt.answers = {"A1:B1", "S!A1"};
    results.append("earlier");
    run({"/w/first.xlsx"});
    run({"/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("earlier", "INSERT INTO 'Table1' VALUES ('a','b')", "INSERT INTO 'Table1' VALUES ('c')"));
    EXPECT_THAT(prompt.asked, ElementsAre("Highlight a block of cells with mouse in first.xlsx",
                                          "Highlight a block of cells with mouse in second.xlsx"));
    EXPECT_THAT(boxes.texts(), ElementsAre("Done.", "Done."));
}

TEST_F(ConversionRunTest, DoneDependsOnTheLastBlockPromptOnly)
{
    options.scope = Scope::Block;
    prompt.answers = {std::nullopt, "A1:B1"};
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("You did not select a range. Please try again.", "Done."));
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('c','d')"));

    boxes.shown.clear();
    results.clear();
    prompt.answers = {"A1:B1", std::nullopt};
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("You did not select a range. Please try again."));
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('a','b')"));
    EXPECT_EQ(pointer.state(), PointerState::Default);
}

TEST_F(ConversionRunTest, BlockScopeWithAMissingFileAsksNothingAndSaysNoRange)
{
    options.scope = Scope::Block;
    run({"/w/missing.xlsx"});
    const std::string noServer = "The spreadsheet server is not running for this file: it could not be opened.";
    EXPECT_THAT(boxes.texts(),
                ElementsAre(report("Cannot open \"/w/missing.xlsx\": the file does not exist.", 116), report(noServer, 120),
                            report(noServer, 138), "You did not select a range. Please try again.",
                            report(noServer, 152)));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ConversionRunTest, InvalidBlockAnswerCountsAsNoBlock)
{
    options.scope = Scope::Block;
    prompt.answers = {"Nowhere!A1:B2"};
    run({"/w/first.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("You did not select a range. Please try again."));
}

TEST_F(ConversionRunTest, NoScopeChosenConvertsNothing)
{
    options.scope = Scope::None;
    results.append("kept");
    run({"/w/first.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("kept"));
    EXPECT_THAT(boxes.texts(), ElementsAre("Done."));
}

} // namespace
} // namespace sw::convert
