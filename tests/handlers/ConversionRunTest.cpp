#include "handlers/ConversionRun.h"

#include "convert/excel/ServerAccess.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "tests/support/MemoryWorkbook.h"
#include "tests/support/ScriptedBlockPrompt.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::handlers {
namespace {
using convert::CommandMode;
using convert::ConversionOptions;
using convert::RunProgress;
using convert::Scope;
using convert::VectorResults;
using platform::MessageAnswer;
using test::MemoryWorkbook;
using testing::ElementsAre;

class ListRows final : public InputRows {
public:
    [[nodiscard]] int32_t count() const override { return static_cast<int32_t>(paths.size()); }
    [[nodiscard]] std::string path(int32_t number) const override
    {
        return paths.at(static_cast<size_t>(number - 1));
    }
    std::vector<std::string> paths;
};

using test::ScriptedBlockPrompt;

std::string report(const std::string& description, int line)
{
    return description + "\r\nin Sheetwright2021/08/31.Form1.PushButton2_Click at line " +
           std::to_string(line) + "\r\rPlease email screenshot of this message to help@example.test";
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

    test::MemoryOpener opener;
    ScriptedBlockPrompt prompt;
    excel::EmbeddedServer server{opener, &prompt};
    platform::fakes::FakeMessageBoxes boxes;
    RunServices services{server, boxes, "help@example.test"};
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
    EXPECT_THAT(results.lines, ElementsAre("kept"));
}

TEST_F(ConversionRunTest, EntireWorkbookRunKeepsTheLinesOfEveryWorkbook)
{
    results.append("from an earlier run");
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1_S' VALUES ('a','b')",
                                           "INSERT INTO 'Table1_S' VALUES ('c','d')"));
    EXPECT_THAT(boxes.texts(), ElementsAre("Done."));
    EXPECT_THAT(opener.opened(), ElementsAre("/w/first.xlsx", "/w/second.xlsx"));
}

TEST_F(ConversionRunTest, ActiveSheetRunKeepsTheLinesOfEveryWorkbook)
{
    options.scope = Scope::ActiveSheet;
    results.append("from an earlier run");
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('a','b')",
                                           "INSERT INTO 'Table1' VALUES ('c','d')"));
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

// Workbooks in a real folder, where lock files can lie beside them.
class OpenWorkbooksTest : public ConversionRunTest {
protected:
    std::string book(const std::string& name)
    {
        const std::string path = dir.file(name);
        MemoryWorkbook workbook(name);
        workbook.addWorksheet("S").setRows(1, 1, {{name}});
        opener.add(path, workbook);
        return path;
    }
    test::TempDir dir;
};

TEST_F(OpenWorkbooksTest, AWorkbookWithALockFileBesideItIsNamedBeforeTheRun)
{
    const std::string calc = book("calc.ods");
    const std::string excel = book("excel.xlsx");
    const std::string closed = book("closed.xlsx");
    (void)dir.write(".~lock.calc.ods#", ",user,host,01.01.2024 10:00,user;");
    (void)dir.write("~$excel.xlsx", "user");
    (void)dir.write("~$other.xlsx", "user");
    run({closed});
    EXPECT_THAT(boxes.texts(), ElementsAre("Done."));

    boxes.shown.clear();
    run({calc, closed, excel, calc});
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[0].text,
              "These workbooks are open in a spreadsheet program:\r\n" + calc + "\r\n" + excel +
                  "\r\n\r\nTheir latest unsaved changes will not be in the output; save them "
                  "there first to include them.\r\n\r\nWould you like to proceed anyway?");
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(boxes.shown[1].text, "Done.");
    EXPECT_EQ(results.lines.size(), 4U);
}

TEST_F(OpenWorkbooksTest, DecliningEndsTheRunQuietly)
{
    const std::string calc = book("calc.ods");
    (void)dir.write(".~lock.calc.ods#", "");
    boxes.answers = {MessageAnswer::No};
    results.append("kept");
    run({calc});
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_THAT(boxes.shown[0].text,
                testing::StartsWith("This workbook is open in a spreadsheet program:\r\n" + calc +
                                    "\r\n\r\nIts latest unsaved changes"));
    EXPECT_THAT(results.lines, ElementsAre("kept"));
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(ConversionRunTest, AWorkbookThatDoesNotOpenIsReportedOnceInPlainWords)
{
    results.append("earlier");
    run({"/w/first.xlsx", "/w/missing.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(),
                ElementsAre("This workbook could not be opened:\r\n/w/missing.xlsx\r\n\r\n"
                            "Cannot open \"/w/missing.xlsx\": the file does not exist.\r\n\r\n"
                            "Check that the file is there and that a spreadsheet program opens it, "
                            "then convert it again, or remove it from the list.",
                            "Done. 1 of 3 workbooks could not be converted."));
    EXPECT_EQ(boxes.shown[0].title, "");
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
    EXPECT_THAT(boxes.texts(),
                ElementsAre("This workbook could not be converted:\r\n/w/charted.xlsx\r\n\r\n"
                            "\"Chart1\" is a chart sheet: it has no cells to convert.\r\n\r\n"
                            "Choose other cells (another scope or block) or other options and convert it "
                            "again.",
                            "Done. 1 of 3 workbooks could not be converted."));
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('a','b')",
                                           "INSERT INTO 'Table1' VALUES ('c','d')"));
}

// Results that cannot take lines back, as the window's.
class LinesOnce final : public convert::ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

TEST_F(ConversionRunTest, AWorkbookThatFailsMidwayLeavesNoRows)
{
    MemoryWorkbook bad("bad.xlsx");
    bad.addWorksheet("S").setRows(1, 1, {{"1", "2"}, {"3", std::string("a\0b", 3)}});
    opener.add("/w/bad.xlsx", bad);
    options.scope = Scope::ActiveSheet;
    options.statements.dialect = sql::DialectId::Sqlite;
    options.statements.transaction = true;
    const std::string failure =
        "This workbook could not be converted:\r\n/w/bad.xlsx\r\n\r\nsheet \"S\", cell B2: the cell "
        "holds a NUL character (U+0000), which sqlite cannot store in a text: remove it "
        "from the cell, or choose the mysql dialect\r\n\r\n";
    const std::string advice =
        "\r\n\r\nChoose other cells (another scope or block) or other options and convert it again.";

    // Taken out of results that can take lines back; one transaction for the run.
    run({"/w/first.xlsx", "/w/bad.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("BEGIN", "INSERT INTO \"Table1\" VALUES ('a','b')",
                                           "INSERT INTO \"Table1\" VALUES ('c','d')", "COMMIT"));
    EXPECT_EQ(boxes.texts().at(0), failure + "Its lines made so far were taken out of the results." + advice);

    // Rolled back where they cannot: each workbook is a transaction of its own.
    LinesOnce once;
    boxes.shown.clear();
    rows.paths = {"/w/first.xlsx", "/w/bad.xlsx", "/w/second.xlsx"};
    RunConversion(rows, options, once, services);
    EXPECT_THAT(once.lines, ElementsAre("BEGIN", "INSERT INTO \"Table1\" VALUES ('a','b')", "COMMIT", "BEGIN",
                                        "INSERT INTO \"Table1\" VALUES ('1','2')", "ROLLBACK", "BEGIN",
                                        "INSERT INTO \"Table1\" VALUES ('c','d')", "COMMIT"));
    EXPECT_EQ(boxes.texts().at(0),
              failure + "Its lines made so far end in ROLLBACK: loading the results adds none of its rows." +
                  advice);
}

TEST_F(ConversionRunTest, BlockRunsAppendAcrossRuns)
{
    options.scope = Scope::Block;
    prompt.answers = {"A1:B1", "S!A1"};
    results.append("earlier");
    run({"/w/first.xlsx"});
    run({"/w/second.xlsx"});
    EXPECT_THAT(results.lines, ElementsAre("earlier", "INSERT INTO 'Table1' VALUES ('a','b')",
                                           "INSERT INTO 'Table1' VALUES ('c')"));
    EXPECT_THAT(prompt.asked, ElementsAre("Highlight a block of cells with mouse in first.xlsx",
                                          "Highlight a block of cells with mouse in second.xlsx"));
    EXPECT_THAT(boxes.texts(), ElementsAre("Done.", "Done."));
}

TEST_F(ConversionRunTest, DeclinedBlocksAreNamedInTheClosingMessage)
{
    options.scope = Scope::Block;
    prompt.answers = {std::nullopt, "A1:B1"};
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("Done. 1 of 2 workbooks was skipped: no block was chosen."));
    EXPECT_THAT(results.lines, ElementsAre("INSERT INTO 'Table1' VALUES ('c','d')"));

    boxes.shown.clear();
    results.clear();
    prompt.answers = {"Nowhere!A1:B2", std::nullopt}; // an answer that names no sheet of it counts as none
    run({"/w/first.xlsx", "/w/second.xlsx"});
    EXPECT_THAT(boxes.texts(), ElementsAre("Done. 2 of 2 workbooks were skipped: no block was chosen."));
    EXPECT_TRUE(results.lines.empty());
}

TEST_F(ConversionRunTest, BlockScopeWithAMissingFileAsksNothing)
{
    options.scope = Scope::Block;
    run({"/w/missing.xlsx"});
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_THAT(boxes.shown[0].text,
                testing::StartsWith("This workbook could not be opened:\r\n/w/missing.xlsx"));
    EXPECT_EQ(boxes.shown[1].text, "Done. 1 of 1 workbook could not be converted.");
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ConversionRunTest, AnUnexpectedFailureKeepsTheErrorReport)
{
    // A workbook list that fails while the run reads it is the program's fault, not the file's.
    struct FailingRows final : InputRows {
        [[nodiscard]] int32_t count() const override { return 1; }
        // Read once for the lock-file check, then failing.
        [[nodiscard]] std::string path(int32_t) const override
        {
            if (reads++ > 0)
                throw std::logic_error("row out of step");
            return "/w/first.xlsx";
        }
        mutable int reads = 0;
    } failing;
    RunConversion(failing, options, results, services);
    EXPECT_THAT(boxes.texts(),
                ElementsAre(report("row out of step", 112), "Done. 1 of 1 workbook could not be converted."));
    EXPECT_EQ(boxes.shown[0].title, "Application Error");
}

// Stops the run after `rowsAllowed` rows or before workbook `stopBefore`, and records what it
// was told.
class StoppingProgress final : public RunProgress {
public:
    bool startWorkbook(int32_t number, int32_t total, const std::string& path) override
    {
        told.push_back(std::to_string(number) + "/" + std::to_string(total) + " " + path);
        return number != stopBefore;
    }
    bool rowDone() override { return ++rows <= rowsAllowed; }
    bool keepGoing() override { return ++looks <= looksAllowed; }

    int rowsAllowed = 1000; // rows after which the walk may go on
    int32_t stopBefore = 0;
    int rows = 0;
    int looksAllowed = 1000; // rows of a pass that writes nothing, after which the walk may go on
    int looks = 0;
    std::vector<std::string> told;
};

struct CancelCase {
    const char* what;
    int rowsAllowed;
    int32_t stopBefore;
    int looksAllowed;
    std::vector<std::string> lines;
    const char* closing;
};

TEST_F(ConversionRunTest, ACancelledRunKeepsItsLinesAndSaysSo)
{
    MemoryWorkbook tall("tall.xlsx");
    tall.addWorksheet("S").setRows(1, 1, {{"1"}, {"2"}, {"3"}});
    opener.add("/w/tall.xlsx", tall);
    options.statements.dialect = sql::DialectId::Sqlite;
    options.statements.transaction = true;
    options.tables.trimArea = true; // the first workbook's single row takes one look
    const CancelCase cases[] = {
        {"within the second workbook",
         1,
         0,
         1000,
         {"BEGIN", "INSERT INTO \"Table1_S\" VALUES ('a','b')", "INSERT INTO \"Table1_S\" VALUES ('1')",
          "COMMIT"},
         "The run was cancelled. The lines made so far are kept; 1 of 3 workbooks was converted completely."},
        {"before the third workbook",
         1000,
         3,
         1000,
         {"BEGIN", "INSERT INTO \"Table1_S\" VALUES ('a','b')", "INSERT INTO \"Table1_S\" VALUES ('1')",
          "INSERT INTO \"Table1_S\" VALUES ('2')", "INSERT INTO \"Table1_S\" VALUES ('3')", "COMMIT"},
         "The run was cancelled. The lines made so far are kept; 2 of 3 workbooks were converted "
         "completely."},
        // Trimming reads every row before the first line: it stops there too.
        {"while the second workbook is trimmed",
         1000,
         0,
         2,
         {"BEGIN", "INSERT INTO \"Table1_S\" VALUES ('a','b')", "COMMIT"},
         "The run was cancelled. The lines made so far are kept; 1 of 3 workbooks was converted completely."},
    };
    for (const CancelCase& c : cases) {
        StoppingProgress progress;
        progress.rowsAllowed = c.rowsAllowed;
        progress.stopBefore = c.stopBefore;
        progress.looksAllowed = c.looksAllowed;
        services.progress = &progress;
        results.clear();
        boxes.shown.clear();
        run({"/w/first.xlsx", "/w/tall.xlsx", "/w/second.xlsx"});
        EXPECT_EQ(results.lines, c.lines) << c.what;
        EXPECT_THAT(boxes.texts(), ElementsAre(c.closing)) << c.what;
        EXPECT_EQ(progress.told.front(), "1/3 /w/first.xlsx");
    }
    services.progress = nullptr;
}

struct ClosingCase {
    RunOutcome outcome;
    const char* text;
};

TEST(ClosingMessageTest, NamesWhatWasNotConverted)
{
    const ClosingCase cases[] = {
        {{5, 0, 0}, "Done."},
        {{5, 2, 0}, "Done. 2 of 5 workbooks could not be converted."},
        {{1, 1, 0}, "Done. 1 of 1 workbook could not be converted."},
        {{3, 0, 1}, "Done. 1 of 3 workbooks was skipped: no block was chosen."},
        {{4, 1, 2},
         "Done. 1 of 4 workbooks could not be converted. 2 of 4 workbooks were skipped: no block was "
         "chosen."},
        {{4, 1, 0, true, 0},
         "The run was cancelled. The lines made so far are kept; 0 of 4 workbooks were converted "
         "completely."},
    };
    for (const ClosingCase& c : cases)
        EXPECT_EQ(closingMessage(c.outcome), c.text);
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
} // namespace sw::handlers
