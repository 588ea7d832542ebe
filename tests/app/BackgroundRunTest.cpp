// A long run from the window: progress, repaints, Cancel, and no handler nested inside it.
#include "Form1Fixture.h"

#include "app/BackgroundRun.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <thread>

namespace sw::app {
namespace {
using namespace testing_support;

// A worksheet whose rows take `delay` each to read: a workbook that converts slowly.
class SlowSheet final : public excel::Worksheet {
public:
    SlowSheet(int32_t rows, std::chrono::microseconds delay) : m_rows(rows), m_delay(delay) {}
    [[nodiscard]] std::string name() const override { return "Slow"; }
    [[nodiscard]] excel::Range UsedRange() override { return excel::Range(*this, 1, 1, m_rows, 2); }
    void Select() override {}
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override
    {
        const std::string text = std::to_string(row) + "-" + std::to_string(column);
        return {text, "General", text};
    }
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override
    {
        std::this_thread::sleep_for(m_delay);
        excel::Worksheet::rowTexts(row, firstColumn, lastColumn, texts);
    }

private:
    int32_t m_rows;
    std::chrono::microseconds m_delay;
};

class SlowWorkbook final : public excel::Workbook {
public:
    explicit SlowWorkbook(int32_t rows) : m_sheet(rows, std::chrono::milliseconds(1)) {}
    [[nodiscard]] std::string name() const override { return "slow.xlsx"; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override { return {&m_sheet}; }
    [[nodiscard]] excel::Worksheet& ActiveSheet() override { return m_sheet; }

private:
    SlowSheet m_sheet;
};

class SlowOpener final : public excel::WorkbookOpener {
public:
    [[nodiscard]] std::unique_ptr<excel::Workbook> open(const std::string&) override
    {
        return std::make_unique<SlowWorkbook>(4000);
    }
};

class BackgroundRunTest : public Form1Test {
protected:
    BackgroundRunTest() { server = &slowServer; }
    SlowOpener slowOpener;
    excel::EmbeddedServer slowServer{slowOpener, nullptr};
};

TEST_F(BackgroundRunTest, ProgressRepaintsAndCancelKeepTheLinesMade)
{
    settings.values = {{"Option", "1"}, {"Type", "2"}}; // INSERT lines only, the active sheet
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    w.addInputFiles({"/w/slow.xlsx"});

    QElapsedTimer clock;
    qint64 firstShown = -1;
    qint64 cancelledAt = -1;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QStringList labels;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
        auto* progress = w.findChild<QDialog*>("progress");
        if (progress == nullptr || !progress->isVisible())
            return;
        if (firstShown < 0)
            firstShown = now;
        const QString label = progress->findChild<QLabel*>("progressText")->text();
        if (labels.isEmpty() || labels.back() != label)
            labels.append(label);
        w.PushButton7->click(); // Clear List: no handler starts while the run is under way
        if (now >= 1200 && cancelledAt < 0) {
            cancelledAt = now;
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            labels.append(progress->findChild<QLabel*>("progressText")->text());
        }
    });
    clock.start();
    watch.start();
    w.PushButton2_Click();
    const qint64 ended = clock.elapsed();
    watch.stop();

    EXPECT_GE(firstShown, BackgroundRun::kShowAfterMs - 50); // short runs show no dialog
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LE(ended - cancelledAt, 500); // stopped at a row boundary within half a second
    EXPECT_GE(ticks * 1000, ended * 10); // the window's thread ran at least 10 times a second
    EXPECT_LE(longestGap, 150);

    ASSERT_GE(labels.size(), 3);
    EXPECT_TRUE(labels.front().startsWith("Converting workbook 1 of 1: slow.xlsx\n"))
        << labels.front().toStdString();
    // The rows done grow from one look to the next; Cancel says the run is stopping.
    std::vector<int> rows;
    for (const QString& label : labels) {
        static const QRegularExpression done("\n([0-9,]+) rows done$");
        if (const QRegularExpressionMatch match = done.match(label); match.hasMatch())
            rows.push_back(match.captured(1).remove(',').toInt());
    }
    ASSERT_GE(rows.size(), 2U);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_LT(rows.front(), rows.back());
    EXPECT_TRUE(labels.back().endsWith("\nStopping...")) << labels.back().toStdString();

    // Every line made before Cancel is kept, in order; the message says the run was cancelled.
    const QStringList lines = w.resultLines();
    ASSERT_GT(lines.size(), 100);
    ASSERT_LT(lines.size(), 4000);
    for (qsizetype k = 0; k < lines.size(); ++k)
        ASSERT_EQ(lines[k], QString("INSERT INTO 'Table1' VALUES ('%1-1','%1-2');").arg(k + 1));
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"The run was cancelled. The lines made so far are kept; 0 of 1 "
                                       "workbook were converted completely."});
    EXPECT_EQ(w.inputLines(), QStringList({"/w/slow.xlsx"}));
    EXPECT_EQ(w.pointer().state(), platform::PointerState::Default);
}

// Boxes that stay up like a real one until the user answers (here after `open` ms), noting
// whether the progress dialog showed meanwhile.
class WaitingBoxes final : public platform::MessageBoxes {
public:
    WaitingBoxes(QWidget* window, int open) : m_window(window), m_open(open) {}
    platform::MessageAnswer show(const platform::MessageRequest& request) override
    {
        texts.push_back(request.text);
        QDialog box(m_window);
        QTimer::singleShot(m_open, &box, [&] {
            const auto* progress = m_window->findChild<QDialog*>("progress");
            coveredByProgress = coveredByProgress || (progress != nullptr && progress->isVisible());
            box.accept();
        });
        box.exec();
        return platform::MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
    bool coveredByProgress = false;

private:
    QWidget* m_window;
    int m_open;
};

TEST_F(Form1Test, AShortRunShowsNoProgressEvenWhileItsClosingMessageWaits)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    WaitingBoxes waiting(&w, BackgroundRun::kShowAfterMs + 400);
    convert::VectorResults lines;
    BackgroundRun run({*server, waiting, "", lines, {}, &w});
    (void)run.start({"/w/a.xlsx"}, w.options());
    EXPECT_EQ(waiting.texts, std::vector<std::string>{"Done."});
    EXPECT_FALSE(waiting.coveredByProgress);
    EXPECT_EQ(lines.lines.size(), 5U);
}

// Takes lines slower than a run makes them, as a window busy storing them would.
class SlowResults final : public convert::ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override
    {
        if (lines.size() % 1000 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lines.emplace_back(line);
    }
    std::vector<std::string> lines;
};

TEST_F(Form1Test, ARunThatOutpacesTheWindowWaitsForItAndLosesNoLine)
{
    // About 16 MB of lines: four times what the run may hold for the window at once, so the
    // window's thread takes them in turns at least four times.
    constexpr int kRows = 16000;
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= kRows; ++row)
        rows.push_back({std::to_string(row) + "|" + std::string(1000, 'x')});
    test::MemoryWorkbook tall("tall.xlsx");
    tall.addWorksheet("S").setRows(1, 1, rows);
    opener.add("/w/tall.xlsx", tall);
    settings.values = {{"Option", "1"}}; // INSERT lines only
    ASSERT_TRUE(window().Form_Load());

    SlowResults results;
    BackgroundRun run({*server, boxes, "", results, {}, &window()});
    (void)run.start({"/w/tall.xlsx"}, window().options());
    EXPECT_THAT(boxes.texts(), testing::ElementsAre("Done."));
    ASSERT_EQ(results.lines.size(), static_cast<size_t>(kRows));
    // Every line whole, once and in order: the first line's INSERT INTO ... VALUES (' and the row's cell.
    const std::string& first = results.lines.front();
    const std::string insert = first.substr(0, first.find("('") + 2);
    ASSERT_EQ(insert.rfind("INSERT INTO ", 0), 0U) << first;
    for (int row = 1; row <= kRows; ++row)
        ASSERT_EQ(results.lines[static_cast<size_t>(row - 1)],
                  insert + rows[static_cast<size_t>(row - 1)][0] + "');")
            << "row " << row;
}

TEST_F(Form1Test, AWorkbookThatFailsAfterManyLinesLeavesNoneOfThemInTheWindow)
{
    // About 16 MB of lines before the failing cell: most of them have reached the results by
    // then, the rest still wait in the run's buffer. Both must go.
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= 16000; ++row)
        rows.push_back({std::to_string(row), std::string(1000, 'x')});
    rows.push_back({"last", std::string("a\0b", 3)}); // sqlite cannot store a NUL
    test::MemoryWorkbook bad("bad.xlsx");
    bad.addWorksheet("S").setRows(1, 1, rows);
    opener.add("/w/bad.xlsx", bad);
    ASSERT_TRUE(window().Form_Load());
    convert::ConversionOptions options = window().options();
    options.statements.dialect = sql::DialectId::Sqlite;
    const std::vector<std::string> paths = {"/w/a.xlsx", "/w/bad.xlsx", "/w/a.xlsx"};

    convert::VectorResults shown;
    shown.append("kept from before the run");
    BackgroundRun run({*server, boxes, "", shown, {}, &window()});
    (void)run.start(paths, options);

    // The same run without the window's buffer in between.
    convert::VectorResults direct;
    const convert::PathList listed(paths);
    platform::fakes::FakeMessageBoxes quiet;
    handlers::RunServices services{*server, quiet, "", nullptr};
    (void)handlers::RunConversion(listed, options, direct, services);

    EXPECT_EQ(shown.lines, direct.lines);
    ASSERT_FALSE(shown.lines.empty());
    for (const std::string& line : shown.lines)
        EXPECT_EQ(line.find("xxx"), std::string::npos)
            << "a line of the failed workbook: " << line.substr(0, 80);
}

TEST(ProgressTextTest, NamesTheWorkbookItsPlaceAndTheRows)
{
    EXPECT_EQ(BackgroundRun::progressText(2, 5, "/data/q1/orders.xlsx", 1234567),
              "Converting workbook 2 of 5: orders.xlsx\n1,234,567 rows done");
    EXPECT_EQ(BackgroundRun::progressText(0, 5, "", 0), "Starting...");
}

} // namespace
} // namespace sw::app
