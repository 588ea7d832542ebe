// The input list's handlers, driven through the platform fakes and real view events.
#include "inputs/InputList.h"

#include "folders/TempTree.h"
#include "platform/FileDialogLimit.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeFolderPicker.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakePointer.h"
#include "platform/fakes/FakeSettingsStore.h"
#include "platform/fakes/FakeTextPrompt.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace sw::inputs {
namespace {
using folders::test_support::TempTree;
using platform::PointerState;
using testing::ElementsAre;
using testing::IsEmpty;

// A file dialog whose selection does not fit its result.
class OverfullDialogs final : public platform::FileDialogs {
public:
    std::vector<std::string> openFiles(const platform::FileDialogRequest&) override
    {
        throw platform::SelectionTooLarge();
    }
    std::string saveFile(const platform::FileDialogRequest&) override { return {}; }
};

class InputListTest : public testing::Test {
protected:
    // Made on first use so a test can set the services up first.
    InputList& list()
    {
        if (!m_list) {
            view.resize(400, 300);
            m_list = std::make_unique<InputList>(InputListServices{boxes, pointer, settings, *dialogs, picker,
                                                                   prompt, "help@example.test", programFolder,
                                                                   nullptr,
                                                                   [this] {
                                                                       if (duringScan)
                                                                           duringScan();
                                                                   }},
                                                 &view);
            view.show();
        }
        return *m_list;
    }
    QStringList rows() { return list().model().texts(); }
    QPoint rowCentre(int row) { return view.visualRect(list().model().index(row)).center(); }
    void press(int row) { QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    void moveOver(int row)
    {
        QMouseEvent move(QEvent::MouseMove, rowCentre(row), view.viewport()->mapToGlobal(rowCentre(row)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    void release(int row) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowCentre(row)); }

    platform::fakes::FakeMessageBoxes boxes;
    platform::fakes::FakePointer pointer;
    platform::fakes::FakeSettingsStore settings;
    platform::fakes::FakeFileDialogs fakeDialogs;
    platform::FileDialogs* dialogs = &fakeDialogs;
    platform::fakes::FakeFolderPicker picker;
    platform::fakes::FakeTextPrompt prompt;
    std::string programFolder = "/nonexistent";
    std::function<void()> duringScan;
    QTreeView view;

private:
    std::unique_ptr<InputList> m_list;
};

TEST_F(InputListTest, SetsUpTheView)
{
    list();
    EXPECT_EQ(view.model(), &list().model());
    EXPECT_EQ(view.toolTip(), kInputListToolTip);
    EXPECT_TRUE(view.viewport()->acceptDrops());
    EXPECT_FALSE(view.dragEnabled());
}

TEST_F(InputListTest, AddsTheFilesChosenInTheDialog)
{
    fakeDialogs.openAnswers = {{}, {"/data//one.xls"}, {"//a.xls", "//b.xls"}, {"/data//one.xls"}};
    for (int click = 0; click < 4; ++click)
        list().PushButton1_Click();

    // Cancel adds nothing; one file goes in unchanged; several are cleaned; duplicates stay.
    EXPECT_THAT(rows(), ElementsAre("/data//one.xls", "/a.xls", "/b.xls", "/data//one.xls"));
    ASSERT_EQ(fakeDialogs.requests.size(), 4u);
    EXPECT_EQ(fakeDialogs.requests[0].title, "Add File(s) - Hold Ctrl to select multiple files");
    // Every type the readers take is offered first; Excel's own types only remain a choice.
    EXPECT_EQ(fakeDialogs.requests[0].filter,
              "Spreadsheets (*.xlsx *.xlsm *.xltx *.xltm *.xlsb *.xls *.ods *.csv *.tsv *.txt)|"
              "*.xlsx;*.xlsm;*.xltx;*.xltm;*.xlsb;*.xls;*.ods;*.csv;*.tsv;*.txt|"
              "Excel Files (*.xl*)|*.xl*|All Files (*)|*|");
    EXPECT_EQ(fakeDialogs.requests[0].initialFolder, "");
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(InputListTest, RefusesASelectionTooLargeForTheDialog)
{
    OverfullDialogs overfull;
    dialogs = &overfull;
    list().PushButton1_Click();
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_THAT(boxes.shown,
                ElementsAre(platform::MessageRequest{
                    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.",
                    "", platform::MessageIcon::None, platform::MessageButtons::Ok}));
}

TEST_F(InputListTest, FolderScanStopsWhenTheExtensionOrFolderIsNotGiven)
{
    // Cancelled prompt: no picker, nothing written.
    list().PushButton5_Click();
    EXPECT_EQ(prompt.requests.at(0),
              (platform::TextPromptRequest{
                  "Enter file extension to load:\r\r(* for all files, txt for all txt files, "
                  "doc for all doc files, etc.)",
                  "", "xl*"}));
    EXPECT_THAT(picker.requests, IsEmpty());
    EXPECT_THAT(settings.writes, IsEmpty());

    // Cancelled picker: the extension is kept, the folder is not.
    settings.values = {{"Extension", "xl*"}, {"LastFolder", "/gone"}};
    prompt.answers = {"txt"};
    list().PushButton5_Click();
    EXPECT_EQ(prompt.requests.at(1).defaultText, "xl*");
    EXPECT_EQ(picker.requests.at(0), std::make_pair(std::string("Please select folder:"), std::string()));
    EXPECT_EQ(settings.writes, (std::vector<std::pair<std::string, std::string>>{{"Extension", "txt"}}));
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_THAT(pointer.history, IsEmpty());
}

TEST_F(InputListTest, FolderScanAddsTheMatchingFilesLevelByLevel)
{
    TempTree tree;
    for (const char* name : {"a.xls", "d.csv", "~$a.xls", "Sub/b.xlsx", "Sub/Deeper/c.XLSM"})
        tree.file(name);
    settings.values = {{"LastFolder", tree.root()}};
    prompt.answers = {"xl*"};
    picker.answers = {tree.root()};
    // Other handlers run while the scan lets events through; busy, the list refuses removals.
    int pumped = 0;
    duringScan = [&] {
        ++pumped;
        list().model().append("keep me");
        view.selectionModel()->setCurrentIndex(list().model().index(0), QItemSelectionModel::ClearAndSelect);
        list().PushButton7_Click();
        list().ListView1_DblClick();
    };
    list().PushButton5_Click();

    EXPECT_GT(pumped, 0);
    QStringList added = rows();
    added.removeAll("keep me");
    EXPECT_THAT(added, ElementsAre(QString::fromStdString(tree.path("a.xls")),
                                   QString::fromStdString(tree.path("Sub/b.xlsx")),
                                   QString::fromStdString(tree.path("Sub/Deeper/c.XLSM"))));
    EXPECT_EQ(rows().count("keep me"), pumped);
    EXPECT_EQ(picker.requests.at(0).second, tree.root());
    EXPECT_EQ(settings.values["LastFolder"], tree.root());
    EXPECT_THAT(pointer.history, ElementsAre(PointerState::Hourglass, PointerState::Default));
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(InputListTest, ClearAndDoubleClickRemoveUnlessBusy)
{
    list().model().append(QStringList{"a", "b", "c"});
    list().ListView1_DblClick(); // nothing selected
    view.selectionModel()->setCurrentIndex(list().model().index(1), QItemSelectionModel::ClearAndSelect);
    pointer.set(PointerState::Hourglass);
    list().ListView1_DblClick();
    list().PushButton7_Click();
    EXPECT_THAT(rows(), ElementsAre("a", "b", "c"));

    pointer.set(PointerState::Default);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_THAT(rows(), ElementsAre("a", "c"));
    list().PushButton7_Click();
    EXPECT_THAT(rows(), IsEmpty());
    list().ListView1_DblClick(); // an empty list
    EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(InputListTest, AcceptsOnlyListsOfFilesDraggedOver)
{
    QMimeData text;
    text.setText("/data/a.xls");
    QMimeData web;
    web.setUrls({QUrl("https://example.test/a.xls")});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/data/a.xls")});
    EXPECT_FALSE(list().ListView1_OLEDragOver(&text));
    EXPECT_FALSE(list().ListView1_OLEDragOver(&web));
    EXPECT_TRUE(list().ListView1_OLEDragOver(&files));

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    list().ListView1_OLEDragDrop(&web);
    list().ListView1_OLEDragDrop(&text);
    EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(InputListTest, DropAddsFilesAsDroppedAndExpandsFolders)
{
    TempTree tree;
    for (const char* name :
         {"one/a.xls", "one/notes.txt", "one/~$a.xls", "one/.lock", "one/Sub/README", "two/b.csv"})
        tree.file(name);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(tree.path("loose.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(tree.path("one"))),
                  QUrl::fromLocalFile(QString::fromStdString(tree.path("two")))});
    list();
    // Qt delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);

    const QStringList added = rows();
    ASSERT_EQ(added.size(), 5);
    // A path that is no folder goes in as dropped, even when no such file exists.
    EXPECT_EQ(added[0], QString::fromStdString(tree.path("loose.txt")));
    EXPECT_THAT(added.mid(1, 2),
                testing::UnorderedElementsAre(QString::fromStdString(tree.path("one/a.xls")),
                                              QString::fromStdString(tree.path("one/notes.txt"))));
    EXPECT_EQ(added[3], QString::fromStdString(tree.path("one/Sub/README")));
    EXPECT_EQ(added[4], QString::fromStdString(tree.path("two/b.csv")));
    EXPECT_THAT(pointer.history, IsEmpty());
}

TEST_F(InputListTest, DraggingARowSwapsItWithEachRowReached)
{
    struct Case {
        QStringList start;
        int pressed;
        std::vector<int> over;
        QStringList result;
    };
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, 2, {1, 0}, {"c", "a", "b", "d", "e"}},
        {{"a", "b", "c", "d", "e"}, 2, {0}, {"c", "b", "a", "d", "e"}},
        {{"a", "dup", "dup"}, 2, {1, 0}, {"dup", "dup", "a"}},
        {{"a", "b", "c"}, 0, {2, 2, 1}, {"c", "a", "b"}},
    };
    for (const Case& c : cases) {
        list().model().clear();
        list().model().append(c.start);
        press(c.pressed);
        for (int row : c.over)
            moveOver(row);
        release(c.over.back());
        EXPECT_EQ(rows(), c.result) << c.start.join(",").toStdString();
        EXPECT_FALSE(list().DragActive());
    }
}

TEST_F(InputListTest, MovesWithoutAPressOrAfterTheDraggedRowWentDoNothing)
{
    list().model().append(QStringList{"a", "b", "c"});
    moveOver(0); // no button went down
    EXPECT_THAT(rows(), ElementsAre("a", "b", "c"));

    // Pressing on empty space after an earlier drag does not move the row dragged before.
    press(2);
    moveOver(1);
    release(1);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.viewport()->height() - 5));
    moveOver(0);
    release(0);
    EXPECT_THAT(rows(), ElementsAre("a", "c", "b"));

    // The dragged row is removed in the middle of a drag.
    list().ListView1_MouseDown(rowCentre(2));
    EXPECT_EQ(list().DraggedRow(), 2);
    view.selectionModel()->setCurrentIndex(list().model().index(2), QItemSelectionModel::ClearAndSelect);
    list().ListView1_DblClick();
    EXPECT_EQ(list().DraggedRow(), -1);
    list().ListView1_MouseMove(rowCentre(0));
    EXPECT_THAT(rows(), ElementsAre("a", "c"));

    list().ListView1_MouseDown(rowCentre(1));
    list().PushButton7_Click();
    EXPECT_EQ(list().DraggedRow(), -1);
}

TEST_F(InputListTest, ScrollsWhenDraggingNearTheListsEdges)
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many.append(QString("row %1").arg(i));
    list().model().append(many);
    QScrollBar* bar = view.verticalScrollBar();

    // In the middle of the list nothing scrolls.
    const int middle = view.indexAt(QPoint(5, view.viewport()->height() / 2)).row();
    press(middle);
    moveOver(middle + 1);
    EXPECT_EQ(bar->value(), 0);

    // On the bottom row the next row comes into view.
    const int bottom = view.indexAt(QPoint(5, view.viewport()->height() - 2)).row();
    moveOver(bottom);
    EXPECT_GT(bar->value(), 0);
    release(bottom);

    // On the top row, the row above comes into view.
    bar->setValue(bar->maximum());
    const int top = view.indexAt(QPoint(5, 2)).row();
    const int before = bar->value();
    press(top + 1);
    moveOver(top);
    EXPECT_LT(bar->value(), before);
    release(top);
}

TEST_F(InputListTest, ShowsTheDragPointerWhileARowIsDragged)
{
    TempTree tree;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    list().model().append(QStringList{"a", "b"});

    press(0);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ClosedHandCursor); // no drag.ico
    release(0);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);

    if (!picture.save(QString::fromStdString(tree.path("drag.ico")), "ICO"))
        GTEST_SKIP() << "no ICO image support";
    programFolder = tree.root();
    InputList withIcon(
        {boxes, pointer, settings, fakeDialogs, picker, prompt, "", programFolder, nullptr, {}}, &view);
    withIcon.append(QStringList{"a", "b"});
    withIcon.ListView1_MouseDown(view.visualRect(withIcon.model().index(0)).center());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(InputListTest, TheConversionRunReadsRowsOneBased)
{
    QStringList many;
    for (int i = 1; i <= 100000; ++i)
        many.append(QString("/data/book%1.xlsx").arg(i));
    list().append(many);
    list().append(QString("/data/last.xls"));
    const handlers::InputRows& inputs = list().rows();
    EXPECT_EQ(inputs.count(), 100001);
    EXPECT_EQ(inputs.path(1), "/data/book1.xlsx");
    EXPECT_EQ(inputs.path(100000), "/data/book100000.xlsx");
    EXPECT_EQ(inputs.path(100001), "/data/last.xls");
    EXPECT_EQ(list().text(2), "/data/book2.xlsx");
}

} // namespace
} // namespace sw::inputs
