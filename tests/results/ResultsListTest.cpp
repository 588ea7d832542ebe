/*
 * Drives a ResultsList through its buttons, keys and mouse with fake message boxes, pointer, file
 * dialogs and clipboard, then checks what those fakes recorded and what reached the disk or the
 * model. Saving goes through PushButton8_Click, copying through PushButton4_Click and clearing
 * through PushButton9_Click. Any answer a fake must give, such as a save path or a Yes to an
 * overwrite question, is queued on that fake before the click. Lines become rows only after the
 * model's publish, so fill appends them and then publishes. Other tests check ListClipboardText on
 * a plain item model, and ResultsModel on its own, including its deflated blocks of lines.
 */
#include "results/ResultsList.h"

#include "platform/fakes/FakeClipboard.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakePointer.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace sw::results {
namespace {
using platform::MessageAnswer;
using platform::PointerState;
using testing::ElementsAre;

class ResultsListTest : public testing::Test {
protected:
    // Appends each line and then publishes once, because appended lines are not rows until publish
    // (see LinesAppearWhenPublished).
    void fill(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            list.model().append(line);
        list.model().publish();
    }

    // A failed open is recorded as a test failure naming the path, but the test goes on with
    // whatever readAll gives.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // ASSERT_TRUE inside a void helper only leaves the helper, not the calling test.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Queues the path as the save dialog's answer before the click, so the dialog returns it. The
    // path is returned so that a test can build the expected message text with it.
    std::string saveTo(const QString& path)
    {
        dialogs.saveAnswers.push_back(path.toStdString());
        list.PushButton8_Click();
        return path.toStdString();
    }

    // Members are built in declaration order, so the view and the fakes exist before list, which
    // is given the view and the fakes.
    QTreeView view;
    platform::fakes::FakeMessageBoxes boxes;
    platform::fakes::FakePointer pointer;
    platform::fakes::FakeFileDialogs dialogs;
    platform::fakes::FakeClipboard clipboard;
    ResultsList list{&view, {boxes, pointer, dialogs, clipboard, "help@example.test"}};
    // A fresh directory for each test, so files saved by one test never meet those of another.
    QTemporaryDir dir;
};

TEST_F(ResultsListTest, SavedFileIsEveryLineInUtf8WithCrLf)
{
    // Each line is written followed by the list's line end, CRLF unless setLineEnd changes it.
    // Trailing and leading spaces are kept.
    fill({"a", "b ", "c"});
    saveTo(dir.filePath("out"));
    EXPECT_EQ(read(dir.filePath("out")), QByteArray("a\r\nb \r\nc\r\n"));
    ASSERT_EQ(dialogs.requests.size(), 1U);
    EXPECT_EQ(dialogs.requests[0].title, "Save");
    EXPECT_EQ(dialogs.requests[0].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_TRUE(boxes.shown.empty());
    // The pointer shows the hourglass while saving and goes back to the default afterwards.
    EXPECT_THAT(pointer.history, ElementsAre(PointerState::Hourglass, PointerState::Default));

    list.model().clear();
    // Non-ASCII text is written as its UTF-8 bytes, including a four-byte character.
    fill({"  lead", "INSERT INTO 'T' VALUES ('é','€','😀')"});
    saveTo(dir.filePath("utf8.sql"));
    EXPECT_EQ(
        read(dir.filePath("utf8.sql")),
        QByteArray("  lead\r\nINSERT INTO 'T' VALUES ('\xC3\xA9','\xE2\x82\xAC','\xF0\x9F\x98\x80')\r\n"));

    // Only the line end changes, so the same lines saved again end in LF.
    list.setLineEnd("\n");
    saveTo(dir.filePath("lf.sql"));
    EXPECT_EQ(read(dir.filePath("lf.sql")),
              QByteArray("  lead\nINSERT INTO 'T' VALUES ('\xC3\xA9','\xE2\x82\xAC','\xF0\x9F\x98\x80')\n"));
}

TEST_F(ResultsListTest, EmptyListAndTheOverwriteQuestion)
{
    // With no lines the file is still made, empty, and no question is asked because the file did
    // not exist.
    saveTo(dir.filePath("new.txt"));
    EXPECT_EQ(read(dir.filePath("new.txt")), QByteArray());
    EXPECT_TRUE(boxes.shown.empty());

    fill({"x"});
    writeFile(dir.filePath("old.txt"), "old");
    // Answering No to the overwrite question leaves the old bytes untouched.
    boxes.answers = {MessageAnswer::No};
    const std::string path = saveTo(dir.filePath("old.txt"));
    EXPECT_EQ(read(dir.filePath("old.txt")), QByteArray("old"));
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0],
              (platform::MessageRequest{"Are you sure you wish to overwrite " + path + " ?", "",
                                        platform::MessageIcon::None, platform::MessageButtons::YesNo}));
    boxes.answers = {MessageAnswer::Yes};
    saveTo(dir.filePath("old.txt"));
    EXPECT_EQ(read(dir.filePath("old.txt")), QByteArray("x\r\n"));
}

TEST_F(ResultsListTest, CancelledDialogDoesNothing)
{
    fill({"x"});
    // No save answer is queued, so the dialog gives no path: no box appears and the pointer is
    // never changed.
    list.PushButton8_Click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(pointer.history.empty());
}

TEST_F(ResultsListTest, SaveThatCannotOpenIsReportedOnce)
{
    fill({"a", "b", "c"});
    writeFile(dir.filePath("file"), "x");
    // A path under a plain file cannot be opened. Exactly one box reports it, and the pointer is
    // back at its default.
    saveTo(dir.filePath("file") + "/under.txt");
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_THAT(boxes.shown[0].text,
                testing::HasSubstr("in Sheetwright2021/08/31.Form1.PushButton8_Click at line 130"));
    EXPECT_EQ(pointer.state(), PointerState::Default);
}

TEST_F(ResultsListTest, FailedWriteLeavesTheOldFileAndIsReportedOnce)
{
    // 20,000 lines of about 57 bytes each, with CRLF, make roughly 1.1 MB, far past the 64 KiB
    // limit set below.
    for (int i = 0; i < 20000; ++i)
        list.model().append("a line long enough to pass the file size limit quickly");
    list.model().publish();
    writeFile(dir.filePath("keep.sql"), "old contents");
    boxes.answers = {MessageAnswer::Yes};

    // Writes past 64 KiB fail with EFBIG while the limit holds.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored first so that going over the limit makes the write fail instead of ending
    // the process. The old limit is kept so it can be restored right after the save.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    saveTo(dir.filePath("keep.sql"));
    // Restored at once, so that the checks below and later tests can write files of any size.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(read(dir.filePath("keep.sql")), QByteArray("old contents"));
    ASSERT_EQ(boxes.shown.size(), 2U); // the overwrite question, then one report
    EXPECT_THAT(boxes.shown[1].text, testing::HasSubstr("The file was left as it was."));
    // No other file remains in the directory after the failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.sql"}));
    EXPECT_EQ(pointer.state(), PointerState::Default);
}

TEST_F(ResultsListTest, ClipboardTextAndConfirmation)
{
    fill({"a", "b ", "  c"});
    // The fake refuses the first five requests, yet the copy still succeeds, so refusals are
    // retried.
    clipboard.refusals = 5; // busy for a while
    list.PushButton4_Click();
    // Trailing spaces are dropped ("b " becomes "b"), leading ones are kept, and every line ends
    // with CRLF.
    EXPECT_EQ(clipboard.text, "a\r\nb\r\n  c\r\n");
    EXPECT_THAT(boxes.texts(),
                ElementsAre("Results have been copied to the clipboard.\r\rClick a text area where "
                            "you normally type and press Ctrl+V to paste the clipboard."));
}

TEST_F(ResultsListTest, EmptyListCopyKeepsTheClipboard)
{
    // With no lines the clipboard is never asked at all, as the request count below shows.
    clipboard.text = "before";
    list.PushButton4_Click();
    EXPECT_EQ(clipboard.text, "before");
    EXPECT_EQ(clipboard.requests, 0);
    EXPECT_THAT(boxes.texts(),
                ElementsAre("There are no results to copy. The clipboard was left as it was."));
}

TEST_F(ResultsListTest, ClipboardThatStaysBusyIsGivenUpAndSaidSo)
{
    fill({"a"});
    clipboard.text = "before";
    // 5000 refusals outlast the retries. Clearing and setting each give up after 1000 tries, and
    // the old text stays.
    clipboard.refusals = 5000;
    list.PushButton4_Click();
    EXPECT_EQ(clipboard.text, "before");
    EXPECT_EQ(clipboard.requests, 2000); // 1000 to clear, 1000 to set
    EXPECT_THAT(boxes.texts(),
                ElementsAre("The results could not be copied: another program keeps the clipboard "
                            "busy. Try again in a moment."));
}

TEST(ClipboardTextTest, ColumnsArePaddedToTheirWidestCell)
{
    // Cells are padded with spaces to the widest cell of their column, joined by TAB, and each row
    // ends with CRLF. Column 0 is 2 wide, so "a" becomes "a ".
    QStandardItemModel model(2, 2);
    model.setItem(0, 0, new QStandardItem("ab"));
    model.setItem(0, 1, new QStandardItem("x"));
    model.setItem(1, 0, new QStandardItem("a"));
    model.setItem(1, 1, new QStandardItem("yz"));
    EXPECT_EQ(ListClipboardText(model), "ab\tx\r\na \tyz\r\n");
    // Trailing spaces go, up to the last TAB.
    model.setItem(1, 1, new QStandardItem("   "));
    EXPECT_EQ(ListClipboardText(model), "ab\tx\r\na \t\r\n");
    // An empty cell is padded too, here to two spaces for column 0's width.
    model.setItem(1, 0, new QStandardItem(""));
    EXPECT_EQ(ListClipboardText(model), "ab\tx\r\n  \t\r\n");
}

TEST_F(ResultsListTest, DoubleClickAndDeleteRemoveTheSelectedRow)
{
    // A row is removed only when one is selected, the pointer is at its default, and Delete (with
    // or without Shift) or a double click arrives. Every other case leaves three rows.
    fill({"one", "two", "three"});
    view.show();
    auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < list.model().rowCount(); ++row)
            texts.append(list.model().data(list.model().index(row), Qt::DisplayRole).toString());
        return texts;
    };
    // A double click outside every row selects nothing, so nothing is removed.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(rows().size(), 3); // nothing selected

    view.setCurrentIndex(list.model().index(1));
    // While the pointer shows the hourglass, Delete is ignored.
    pointer.set(PointerState::Hourglass);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 3); // busy

    pointer.set(PointerState::Default);
    // Keys other than Delete remove nothing.
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(rows().size(), 3);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(rows(), QStringList({"one", "three"}));

    view.setCurrentIndex(list.model().index(0));
    const QRect first = view.visualRect(list.model().index(0));
    // Double clicking inside row 0's own rectangle removes that row.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(rows(), QStringList({"three"}));
}

TEST_F(ResultsListTest, ClearResultsEmptiesWithoutAWord)
{
    // Clearing an empty list is harmless, and clearing never shows a box.
    list.PushButton9_Click();
    fill({"a", "b"});
    list.PushButton9_Click();
    EXPECT_EQ(list.model().rowCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ResultsModelTest, LinesAppearWhenPublished)
{
    ResultsModel model;
    model.append("a");
    // An empty line is kept as a row of its own.
    model.append("");
    EXPECT_EQ(model.rowCount(), 0);
    model.publish();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.line(1), "");
    model.append("c");
    // Removal works on published rows. Row 0 ("a") goes while "c" is still pending, and the next
    // publish adds "c" after "".
    model.removeLine(0);
    model.publish();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.line(0), "");
    EXPECT_EQ(model.line(1), "c");
}

// The lines kept in deflated blocks come back as they went in, whatever is removed and
// wherever: the only line of a block, a line inside a block, the first line after a block,
// a line of the text not yet deflated.
TEST(ResultsModelTest, DeflatedBlocksGiveBackEveryLine)
{
    ResultsModel model(nullptr, 64); // a block every 64 bytes of text
    std::vector<std::string> expected;
    auto add = [&](std::string line) {
        model.append(line);
        expected.push_back(std::move(line));
    };
    add(std::string(200, 'x') + "\xc3\xa9"); // longer than a block: a block of its own
    // Every seventh line is empty. The others each hold a CR LF inside their quotes, which must
    // stay inside the one line.
    for (int i = 1; i <= 60; ++i)
        add(i % 7 == 0 ? std::string() : "INSERT INTO 't' VALUES ('" + std::to_string(i) + "','a\r\nb');");
    model.publish();

    // Checks every row through both line() and the model's display data, labelled with the step
    // that came before.
    auto check = [&](const char* after) {
        ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size())) << after;
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.line(row), expected[static_cast<size_t>(row)]) << after << ", row " << row;
            EXPECT_EQ(model.data(model.index(row), Qt::DisplayRole).toString().toStdString(),
                      expected[static_cast<size_t>(row)])
                << after << ", row " << row;
        }
    };
    check("appending");
    // Read out of order, so each read may inflate another block.
    EXPECT_EQ(model.line(59), expected[59]);
    EXPECT_EQ(model.line(0), expected[0]);
    EXPECT_EQ(model.line(30), expected[30]);

    // Each row number counts after the earlier removals. After row 0 goes, the old row 1 is row 0.
    // By the fourth removal 58 rows are left, so 57 is the last.
    const struct {
        const char* what;
        int row;
    } removals[] = {
        {"the only line of the first block", 0},
        {"a line inside a block", 10},
        {"the first line", 0},
        {"the last line", 57},
        {"a line near the end", 50},
        {"another line inside a block", 21},
    };
    for (const auto& removal : removals) {
        model.removeLine(removal.row);
        expected.erase(expected.begin() + removal.row);
        check(removal.what);
    }

    add("after the removals");
    model.publish();
    check("appending again");

    // Taking back the lines of a failed workbook: inside the text not yet deflated, then from
    // inside a deflated block, also lines never published.
    for (const size_t kept : {expected.size() - 1, size_t{20}}) {
        add("not yet published");
        // truncate keeps the first kept lines and drops the rest, whether published or not.
        model.truncate(kept);
        expected.resize(kept);
        check("taking lines back");
    }
    add("after taking back");
    model.publish();
    check("appending after taking back");
    // After clear, the model takes new lines as if it were empty.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.append("fresh");
    model.publish();
    EXPECT_EQ(model.line(0), "fresh");
}

TEST_F(ResultsListTest, SavedFileHoldsTheLinesOfEveryDeflatedBlock)
{
    QByteArray wanted;
    for (int i = 0; i < 12000; ++i) { // about three blocks of text
        const std::string line =
            "INSERT INTO 't' VALUES (" + std::to_string(i) + ",'" + std::string(i % 90, 'v') + "');";
        list.model().append(line);
        wanted += QByteArray::fromStdString(line) + "\r\n";
    }
    list.model().publish();
    // Saving must read back every block, so the file holds all 12,000 lines in order, each ending
    // in CRLF.
    saveTo(dir.filePath("out"));
    EXPECT_EQ(read(dir.filePath("out")), wanted);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace sw::results
