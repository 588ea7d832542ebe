/*
 * Tests of the main window over the Form1Test fixture. They cover start-up reading and writing the
 * stored settings, reports for stored values that are not numbers, and the pointer and skin files
 * read from the folder. They also cover runs started from the buttons and menus with their results
 * and closing messages, the focus order, title shortening and the remembered geometry. Each test
 * sets the fakes, calls window().Form_Load(), drives the controls by click, key or a direct
 * handler call, and reads back resultLines(), inputLines(), the message boxes, the settings writes
 * or the shell's URLs.
 */
#include "Form1Fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::app {
namespace {
using namespace testing_support;
using platform::PointerState;
using Writes = std::vector<std::pair<std::string, std::string>>;
using testing::ElementsAre;

TEST_F(Form1Test, FirstStartShowsTheDefaultsAndWritesThemBack)
{
    // Form_Load returns false only when start-up has to end, as in the missing-server test.
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_TRUE(w.Option3->isChecked());
    EXPECT_TRUE(w.Option7->isChecked());
    EXPECT_TRUE(w.Check3->isChecked());
    EXPECT_EQ(w.Text1->text(), "Table1");
    EXPECT_EQ(w.Text2->text(), "'");
    EXPECT_TRUE(boxes.shown.empty());
    // Without a samples folder the empty record is written at both tries.
    EXPECT_THAT(settings.writes, ElementsAre(std::pair{"Snapshot", ""}, std::pair{"Snapshot", ""},
                                             std::pair{"Read Option", "1"}, std::pair{"Option", "2"},
                                             std::pair{"Include", "True"}, std::pair{"Type", "1"},
                                             std::pair{"Table Name", "Table1"}));
    EXPECT_EQ(w.windowTitle(), "Sheetwright");
    EXPECT_EQ(w.applicationTitle(), "Sheetwright");
    EXPECT_EQ(w.ListView1->model()->headerData(0, Qt::Horizontal).toString(), "Excel File(s)");
    EXPECT_EQ(w.ListView2->model()->headerData(0, Qt::Horizontal).toString(), "Result(s)");
    // Both list columns start 400 pixels wide.
    EXPECT_EQ(w.ListView1->header()->sectionSize(0), 400);
    EXPECT_EQ(w.ListView2->header()->sectionSize(0), 400);
    // With the fixture's fraction of 0.5 the home page is not opened.
    EXPECT_TRUE(shell.urls.empty());
    QList<QSize> sizes = w.windowIcon().availableSizes();
    // Sorted by width, so the check does not depend on the order the icon lists its sizes in.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, QList<QSize>({{48, 48}, {128, 128}, {256, 256}}));
}

TEST_F(Form1Test, FilledStoreIsRestored)
{
    // Stored numbers map to the radio buttons: Read Option 2 picks Option2, Option 1 picks Option6
    // and Type 2 picks Option4. "Include" set to False clears Check3.
    settings.values = {{"Read Option", "2"}, {"Option", "1"},          {"Include", "False"}, {"Type", "2"},
                       {"Table Name", ""},   {"Table Delimited", "["}, {"Max Cells", "1000"}};
    ASSERT_TRUE(window().Form_Load());
    // Max Cells is not shown by any control, but it reaches options().
    EXPECT_EQ(window().options().maxCells, 1000);
    Form1& w = window();
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_TRUE(w.Option6->isChecked());
    EXPECT_FALSE(w.Check3->isChecked());
    EXPECT_TRUE(w.Option4->isChecked());
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Text2->text(), "[");
    EXPECT_TRUE(boxes.shown.empty());
}

struct StoredValueCase {
    std::string key;
    std::string stored;
    // The objectName of the radio button that should end up checked.
    const char* chosen; // the control that ends up chosen
    int reportLine;     // 0: no report
    // Names the case in gtest's failure output.
    friend void PrintTo(const StoredValueCase& c, std::ostream* os) { *os << c.key << "=" << c.stored; }
};

class StoredValueTest : public Form1Test, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredValueTest, QuirkyValues)
{
    const StoredValueCase& c = GetParam();
    settings.values[c.key] = c.stored;
    ASSERT_TRUE(window().Form_Load());
    auto* chosen = window().findChild<QAbstractButton*>(c.chosen);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isChecked());
    // A case with no report line must show no box. Otherwise it shows exactly one report with the
    // text report() builds.
    if (c.reportLine == 0) {
        EXPECT_TRUE(boxes.shown.empty());
    } else {
        EXPECT_THAT(boxes.texts(), ElementsAre(report("The setting \"" + c.key + "\" holds \"" + c.stored +
                                                          "\", which is not a number.",
                                                      c.reportLine)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StoredValueTest,
                         testing::Values(StoredValueCase{"Type", "3", "Option5", 0},
                                         StoredValueCase{"Type", "7", "Option5", 0}, // the design state
                                         StoredValueCase{"Type", "x", "Option3", 160},
                                         StoredValueCase{"Type", " 2 ", "Option4", 0},
                                         StoredValueCase{"Read Option", "x", "Option1", 136},
                                         StoredValueCase{"Read Option", "5", "Option1", 0},
                                         StoredValueCase{"Option", "abc", "Option6", 144},
                                         StoredValueCase{"Option", "", "Option6", 144}));

TEST_F(Form1Test, IncludeIsComparedWithTrueExactly)
{
    // Only the exact text "True" checks the box. "true" clears it, and the value is written back
    // as "False".
    settings.values["Include"] = "true";
    ASSERT_TRUE(window().Form_Load());
    EXPECT_FALSE(window().Check3->isChecked());
    EXPECT_EQ(settings.values["Include"], "False");
}

TEST_F(Form1Test, EveryChangeIsWrittenAtOnce)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    // Drops the writes made while loading, so only the clicks' writes are compared.
    settings.writes.clear();
    w.Option2->click();
    w.Option1->click();
    w.Option4->click();
    w.Option5->click();
    w.Option3->click();
    w.Option6->click();
    w.Option7->click();
    w.Check3->click();
    w.Check3->click();
    // Clearing the field writes "" and each typed key writes the whole text so far, so typing "ab"
    // gives two writes.
    w.Text1->clear();
    QTest::keyClicks(w.Text1, "ab");
    w.Text2->setText("\"");
    EXPECT_EQ(settings.writes, (Writes{{"Read Option", "2"},
                                       {"Read Option", "1"},
                                       {"Type", "2"},
                                       {"Type", "3"},
                                       {"Type", "1"},
                                       {"Option", "1"},
                                       {"Option", "2"},
                                       {"Include", "False"},
                                       {"Include", "True"},
                                       {"Table Name", ""},
                                       {"Table Name", "a"},
                                       {"Table Name", "ab"},
                                       {"Table Delimited", "\""}}));
}

TEST_F(Form1Test, MissingServerShowsTheMessageAndEndsStartUp)
{
    NoServer none;
    server = &none;
    // Form_Load returns false after one box with no title and no icon.
    EXPECT_FALSE(window().Form_Load());
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].title, "");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::None);
    EXPECT_THAT(boxes.shown[0].text,
                testing::StartsWith(
                    "Error 842001. A normal instance of Excel could not be created.\r\n\r\n1. Please"));
    EXPECT_THAT(boxes.shown[0].text,
                testing::EndsWith("except for the rare Excel Starter and Student editions."));
    // The settings were read and written before the server was asked for an application, so the
    // default Type is already stored.
    EXPECT_EQ(settings.values["Type"], "1"); // the settings were read before
}

TEST_F(Form1Test, HomePageOnADrawOfSeven)
{
    randomFraction = 0.06; // whole part of 6.0, plus 1
    ASSERT_TRUE(window().Form_Load());
    EXPECT_THAT(shell.urls, ElementsAre("https://home.example/"));
}

TEST_F(Form1Test, PointerFileAndSkin)
{
    // A one-image .cur: the ICO layout with type 2 and the hot spot where ICO keeps planes and bits.
    QByteArray ico;
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QBuffer buffer(&ico);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "ico"));
    }
    // An ICO file's header keeps its type at byte 2, and its first image entry starts at byte 6.
    // Bytes 10 and 12 are that entry's planes and bit count, which for a cursor become a hot spot
    // of 5, 3.
    ico[2] = 2;
    ico[10] = 5;
    ico[12] = 3;
    writeFile("HAND-M.CUR", ico);
    // The style sheet under x/o.cjs is applied to the window as written.
    writeFile("x/o.cjs", "QPushButton { font-weight: bold; }");
    ASSERT_TRUE(window().Form_Load());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window().styleSheet(), "QPushButton { font-weight: bold; }");
}

TEST_F(Form1Test, BrokenPointerFileIsReported)
{
    writeFile("HAND-M.CUR", "not a picture");
    ASSERT_TRUE(window().Form_Load());
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_THAT(boxes.shown[0].text, testing::HasSubstr("at line 106"));
}

TEST_F(Form1Test, PointerRules)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    // Sends a mouse move straight to the widget, so the window's pointer rules run without a real
    // cursor.
    auto move = [](QWidget* widget) {
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // Buttons set the custom pointer and frames set the default one.
    move(w.PushButton1);
    EXPECT_EQ(w.pointer().state(), PointerState::Custom);
    move(w.Frame2);
    EXPECT_EQ(w.pointer().state(), PointerState::Default);
    move(w.PushButton8);
    move(w.ListView2->viewport());
    EXPECT_EQ(w.pointer().state(), PointerState::Default);
    move(w.PushButton8);
    // Text boxes and the check box leave the custom pointer set by PushButton8 in place; Option6
    // then sets the default again.
    move(w.Text1); // text boxes and the check box leave the pointer as it is
    move(w.Check3);
    EXPECT_EQ(w.pointer().state(), PointerState::Custom);
    move(w.Option6);
    EXPECT_EQ(w.pointer().state(), PointerState::Default);
    // While the hourglass shows, moving over any widget leaves it.
    w.pointer().set(PointerState::Hourglass);
    move(w.PushButton2);
    move(w.Frame1);
    move(&w);
    EXPECT_EQ(w.pointer().state(), PointerState::Hourglass);
    w.pointer().set(PointerState::Default);
}

TEST_F(Form1Test, RunsFromTheWindowInEveryScope)
{
    // Option 1 makes INSERT lines only.
    settings.values["Option"] = "1";
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    w.addInputFiles({"/w/a.xlsx"});

    // A real mouse click, to show that the button's signal reaches the run. Later runs call the
    // handler directly.
    QTest::mouseClick(w.PushButton2, Qt::LeftButton);
    EXPECT_EQ(w.resultLines(), QStringList({"INSERT INTO 'Table1_Sheet1' VALUES ('a','b');",
                                            "INSERT INTO 'Table1_Sheet1' VALUES ('c','d');",
                                            "INSERT INTO 'Table1_Sheet2' VALUES ('x','y');"}));
    // Option4 reads only the active sheet, Sheet2, into the plain table name.
    w.Option4->click();
    w.PushButton2_Click();
    EXPECT_EQ(w.resultLines(), QStringList({"INSERT INTO 'Table1' VALUES ('x','y');"}));

    w.Option2->click(); // up and down: each column one INSERT
    w.PushButton2_Click();
    EXPECT_EQ(w.resultLines(),
              QStringList({"INSERT INTO 'Table1' VALUES ('x');", "INSERT INTO 'Table1' VALUES ('y');"}));
    w.Option1->click();

    // Option5 reads a chosen block, and clearing Check3 drops the line's closing semicolon. The
    // first run takes the scripted block Sheet1!$A$2:$B$2, row c, d. The second run gets no answer
    // and skips the workbook.
    w.Option5->click();
    w.Check3->click();
    prompt.answers = {"Sheet1!$A$2:$B$2", std::nullopt};
    w.PushButton2_Click();
    w.PushButton2_Click();
    EXPECT_EQ(w.resultLines(),
              QStringList({"INSERT INTO 'Table1' VALUES ('x');", "INSERT INTO 'Table1' VALUES ('y');",
                           "INSERT INTO 'Table1' VALUES ('c','d')"}));
    // One closing message per run, five runs in all.
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Done.", "Done.", "Done.", "Done.",
                                        "Done. 1 of 1 workbook was skipped: no block was chosen."}));
    EXPECT_EQ(w.pointer().state(), PointerState::Default);

    // PushButton9 empties the results and PushButton7 empties the input list.
    w.PushButton9_Click();
    w.PushButton7_Click();
    EXPECT_TRUE(w.resultLines().isEmpty());
    EXPECT_TRUE(w.inputLines().isEmpty());
}

TEST_F(Form1Test, OneReportPerFailedWorkbookAndAClosingMessageThatCountsThem)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    // /w/gone.xlsx is not in the opener, so it cannot be opened. Neither can the name holding
    // angle brackets.
    w.addInputFiles({"/w/a.xlsx", "/w/gone.xlsx", "/w/a<b>c.xlsx", "/w/a.xlsx"});
    w.PushButton2_Click();
    const std::vector<std::string> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_THAT(texts[0], testing::StartsWith("This workbook could not be opened:\r\n/w/gone.xlsx\r\n"));
    EXPECT_THAT(texts[1], testing::StartsWith("This workbook could not be opened:\r\n/w/a<b>c.xlsx\r\n"));
    // Each workbook that fails gets its own report. The closing message counts the failures
    // against every listed workbook.
    EXPECT_EQ(texts[2], "Done. 2 of 4 workbooks could not be converted.");
    // Both copies of a.xlsx: two tables made once, three rows each time.
    EXPECT_EQ(w.resultLines().size(), 2 + 2 * 3);
    EXPECT_EQ(w.pointer().state(), PointerState::Default);
}

TEST_F(Form1Test, AWorkbookOpenInASpreadsheetProgramIsNamedBeforeTheRun)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    const QString path = folder.filePath("open.xlsx");
    test::MemoryWorkbook book("open.xlsx");
    book.addWorksheet("S").setRows(1, 1, {{"v"}});
    opener.add(path.toStdString(), book);
    // A "~$" file next to the workbook is taken to mean it is open elsewhere. The first run is
    // answered No and converts nothing; the second is answered Yes.
    writeFile("~$open.xlsx", "owner");
    w.addInputFiles({path});
    boxes.answers = {platform::MessageAnswer::No, platform::MessageAnswer::Yes};
    w.PushButton2_Click();
    EXPECT_TRUE(w.resultLines().isEmpty());
    w.PushButton2_Click();
    EXPECT_EQ(w.resultLines().size(), 2);
    const std::string question =
        "This workbook is open in a spreadsheet program:\r\n" + path.toStdString() +
        "\r\n\r\nIts latest unsaved changes will not be in the output; save it there first "
        "to include them.\r\n\r\nWould you like to proceed anyway?";
    EXPECT_THAT(boxes.texts(), ElementsAre(question, question, "Done."));
}

TEST_F(Form1Test, StoredStatementOptionsShapeTheRun)
{
    // Rows Per Insert 5 joins both Sheet1 rows into one INSERT. The template {sheet} names each
    // table after its sheet, and Null Texts is split at "||".
    settings.values = {{"Option", "1"},         {"Dialect", "PostgreSQL"}, {"Rows Per Insert", "5"},
                       {"Transaction", "True"}, {"Column List", "True"},   {"Table Name Template", "{sheet}"},
                       {"Line Ends", "lf"},     {"Null Texts", "N/A||-"},  {"Empty Cells", "null"}};
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    w.addInputFiles({"/w/a.xlsx"});
    w.PushButton2_Click();
    EXPECT_EQ(w.resultLines(),
              QStringList({"SET client_encoding = 'UTF8';", "SET standard_conforming_strings = on;", "BEGIN;",
                           "INSERT INTO \"Sheet1\" (\"fld1\",\"fld2\") VALUES ('a','b'),('c','d');",
                           "INSERT INTO \"Sheet2\" (\"fld1\",\"fld2\") VALUES ('x','y');", "COMMIT;"}));
    EXPECT_EQ(w.options().lineEnd, "\n");
    EXPECT_EQ(w.options().tables.nullTexts, (std::vector<std::string>{"N/A", "-"}));
    EXPECT_TRUE(w.options().tables.emptyAsNull);
}

TEST_F(Form1Test, AStoredOptionThatMeansNothingStopsTheRunWithAMessage)
{
    // Every invalid value is gathered into one message before anything runs. Max Cells "lots" is
    // not listed; it falls back to the default, as the last check shows.
    settings.values = {{"Dialect", "db2"}, {"Commit Every", "-1"}, {"Max Cells", "lots"}};
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    w.addInputFiles({"/w/a.xlsx"});
    w.PushButton2_Click();
    EXPECT_TRUE(w.resultLines().isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text,
              "The setting \"Dialect\" holds \"db2\", which is not one of: custom, ansi, sqlite, postgresql, "
              "mysql, "
              "sqlserver, oracle.\r\n"
              "The setting \"Commit Every\" holds \"-1\", which is not a whole number of at least 0.\r\n"
              "Change or remove it in the settings file; nothing was converted.");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(w.options().maxCells, convert::ConversionOptions::kDefaultMaxCells);
}

TEST_F(Form1Test, ButtonsReachTheInputList)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    // The fake open dialog answers the next request with these two paths.
    dialogs.openAnswers = {{"/w/a.xlsx", "/w/b.xlsx"}};
    w.PushButton1->click();
    EXPECT_EQ(w.inputLines(), QStringList({"/w/a.xlsx", "/w/b.xlsx"}));
    EXPECT_EQ(w.ListView1->model()->headerData(0, Qt::Horizontal).toString(), "Excel File(s)");
    w.PushButton7->click();
    EXPECT_TRUE(w.inputLines().isEmpty());
}

TEST_F(Form1Test, TabOrderFollowsTheLayout)
{
    // Form_Load is not needed here: the focus chain is set up when the window is made.
    Form1& w = window();
    QStringList order;
    QWidget* widget = w.ListView1;
    // Walks the focus chain once round from ListView1 and keeps only widgets that take focus by
    // Tab.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != w.ListView1);
    EXPECT_EQ(order,
              QStringList({"ListView1",       "PushButton1", "PushButton5", "PushButton7", "PushButton3",
                           "Text1",           "Text2",       "Option7",     "Option6",     "Check3",
                           "sqlOutputButton", "Option5",     "Option4",     "Option3",     "Option1",
                           "Option2",         "PushButton2", "ListView2",   "PushButton8", "PushButton9",
                           "PushButton4"}));
}

TEST(ShortTitleTest, CutsWordByWordToFortyCharacters)
{
    EXPECT_EQ(Form1::shortTitle("Sheetwright"), "Sheetwright");
    EXPECT_EQ(Form1::shortTitle(QString(40, 'x')), QString(40, 'x'));
    // Words are kept while the title stays within 40 characters. "Sheetwright Lorem Ipsum Dolor
    // Sit Amet" is 38 characters; adding " Consectetur" would make it 50.
    EXPECT_EQ(Form1::shortTitle("Sheetwright Lorem Ipsum Dolor Sit Amet Consectetur Adipiscing"),
              "Sheetwright Lorem Ipsum Dolor Sit Amet");
    // A word that does not fit is dropped whole, so only "Sheetwright" is left of the 47
    // characters.
    EXPECT_EQ(Form1::shortTitle("Sheetwright " + QString(35, 'y')), "Sheetwright");
    // A single word longer than 40 characters is cut at 40.
    EXPECT_EQ(Form1::shortTitle(QString(45, 'z')), QString(40, 'z'));
}

} // namespace
} // namespace sw::app

namespace sw::app {
namespace {
using namespace testing_support;

TEST_F(Form1Test, MenusReachTheHandlersAndTheStatusBarCounts)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    // Finds a menu item by its text, & marks included. If none matches it records a failure and
    // returns nullptr.
    auto action = [&](const QString& menu, const QString& item) -> QAction* {
        for (QAction* top : w.menuBar->actions()) {
            if (top->text() != menu)
                continue;
            for (QAction* entry : top->menu()->actions())
                if (entry->text() == item)
                    return entry;
        }
        ADD_FAILURE() << "no " << item.toStdString();
        return nullptr;
    };
    EXPECT_EQ(w.statusText(), "0 files, 0 result lines");
    dialogs.openAnswers = {{"/w/a.xlsx"}};
    action("&File", "&Add Excel Files...")->trigger();
    // The status bar counts files and result lines, and uses the singular for one file.
    EXPECT_EQ(w.statusBar->currentMessage(), "1 file, 0 result lines");
    w.Option4->click();
    w.PushButton2_Click();
    EXPECT_EQ(w.statusBar->currentMessage(), "1 file, 2 result lines");
    action("&Edit", "Clear &Results")->trigger();
    EXPECT_EQ(w.statusBar->currentMessage(), "1 file, 0 result lines");

    // Drops the run's "Done." so the About box is the only one counted.
    boxes.shown.clear();
    action("&Help", "&About Sheetwright")->trigger();
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].title, "About Sheetwright");
    EXPECT_THAT(boxes.shown[0].text,
                testing::StartsWith(std::string("Sheetwright ") + build::kVersion + "\r\n"));
    // These items are only checked to exist, not run.
    for (const auto& [menu, item] :
         std::vector<std::pair<QString, QString>>{{"&File", "Add All Excel Files In &Folder..."},
                                                  {"&File", "&Save Results As Text File..."},
                                                  {"&File", "&Quit"},
                                                  {"&Edit", "&Copy Results To Clipboard"},
                                                  {"&Edit", "Remove &Selected Files"}})
        EXPECT_NE(action(menu, item), nullptr);
}

TEST_F(Form1Test, DeleteRemovesEverySelectedInputRow)
{
    ASSERT_TRUE(window().Form_Load());
    Form1& w = window();
    w.addInputFiles({"/w/1.xlsx", "/w/2.xlsx", "/w/3.xlsx", "/w/4.xlsx"});
    QItemSelectionModel* selection = w.ListView1->selectionModel();
    // Rows 0 and 2 are selected together, so one Delete must remove both.
    selection->select(w.ListView1->model()->index(0, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(w.ListView1->model()->index(2, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(w.ListView1, Qt::Key_Delete);
    EXPECT_EQ(w.inputLines(), QStringList({"/w/2.xlsx", "/w/4.xlsx"}));
    EXPECT_EQ(w.statusText(), "2 files, 0 result lines");

    // Not while the window is busy.
    w.ListView1->selectAll();
    // While the hourglass shows, the Delete key does nothing; removeSelectedInputs still works
    // once the pointer is back to default.
    w.pointer().set(PointerState::Hourglass);
    QTest::keyClick(w.ListView1, Qt::Key_Delete);
    EXPECT_EQ(w.inputLines().size(), 2);
    w.pointer().set(PointerState::Default);
    w.removeSelectedInputs();
    EXPECT_TRUE(w.inputLines().isEmpty());
}

TEST_F(Form1Test, TheWindowsSizeAndPlaceAreRemembered)
{
    ASSERT_TRUE(window().Form_Load());
    window().setGeometry(30, 40, 640, 480);
    // rememberGeometry stores the size and place under "Window Geometry".
    window().rememberGeometry();
    EXPECT_FALSE(settings.values["Window Geometry"].empty());
    // A second window over the same settings store. Its resize before Form_Load is replaced by the
    // stored 640 by 480.
    Form1 next(Form1Services{*server, boxes, settings, shell, dialogs, folderPicker, textPrompt, clipboard,
                             [] { return 0.5; }, folder.path().toStdString(), "", ""});
    next.resize(1100, 720);
    ASSERT_TRUE(next.Form_Load());
    EXPECT_EQ(next.size(), QSize(640, 480));
}

} // namespace
} // namespace sw::app
