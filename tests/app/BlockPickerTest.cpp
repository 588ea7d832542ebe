/*
 * Tests of the block picker dialog over in-memory workbooks. They cover how a chosen or typed
 * block is written as a reference, and how a chart sheet being active makes every reference name
 * its sheet. They also check that the reference field keeps the focus and drives the grid's
 * selection, that OK with a reference naming no block keeps the dialog open with a problem text,
 * and how sheet prefixes are quoted. Each test builds a MemoryWorkbook and a BlockPickerDialog
 * over it, drives it through selectBlock, the "reference" field or key clicks, and reads back
 * reference() or the child widgets.
 */
#include "app/BlockPicker.h"

#include "tests/support/MemoryWorkbook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace sw::app {
namespace {

TEST(BlockPickerTest, ReferenceShowsTheSelectionAsASpreadsheetWritesIt)
{
    test::MemoryWorkbook book("b.xlsx");
    book.addWorksheet("Data").setRows(1, 1, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}});
    book.addWorksheet("Sheet 2").setText(3, 3, "x");
    book.addWorksheet("Bob's");
    BlockPickerDialog dialog(book, "Highlight a block of cells with mouse");

    // The arguments are sheet index, first row, first column, last row and last column, all
    // 1-based apart from the sheet: rows 2 to 5 and columns 2 to 4 give $B$2:$D$5. Sheet 0 here
    // gets no sheet prefix.
    dialog.selectBlock(0, 2, 2, 5, 4);
    EXPECT_EQ(dialog.reference(), "$B$2:$D$5");
    // A one-cell block is written as a single cell, not as $A$1:$A$1.
    dialog.selectBlock(0, 1, 1, 1, 1);
    EXPECT_EQ(dialog.reference(), "$A$1");
    // A sheet name holding a space is quoted.
    dialog.selectBlock(1, 3, 3, 3, 3);
    EXPECT_EQ(dialog.reference(), "'Sheet 2'!$C$3");
    // An apostrophe inside a quoted sheet name is doubled, as the prefix rules require.
    dialog.selectBlock(2, 1, 1, 2, 2);
    EXPECT_EQ(dialog.reference(), "'Bob''s'!$A$1:$B$2");

    // The model is 0-based, so index (1, 2) is the second row's third cell, "g", and header
    // section 2 is column C.
    const auto* grid = dialog.findChildren<QTableView*>().front();
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 2)).toString(), "g");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "C");

    // A typed reference is written as the picker writes it: no sheet name for the active sheet.
    dialog.findChild<QLineEdit*>("reference")->setText(" data!b2:a1 ");
    // Spaces are trimmed, the sheet name matches whatever its case, the corners are put in order
    // (b2:a1 becomes A1:B2), and the prefix is dropped because the named sheet is the one that
    // gets none.
    EXPECT_EQ(dialog.reference(), "$A$1:$B$2");
}

TEST(BlockPickerTest, WithAChartSheetActiveEveryReferenceNamesItsSheet)
{
    test::MemoryWorkbook book("c.xlsx");
    book.addChartSheet("Chart1");
    book.addWorksheet("Data").setRows(1, 1, {{"a", "b"}});
    book.setActiveTab(0);
    BlockPickerDialog dialog(book, "Highlight a block of cells with mouse");
    // Sheet index 0 is Data here, so the chart sheet takes no index. The reference still carries
    // "Data!" because the active tab is the chart sheet.
    dialog.selectBlock(0, 1, 1, 1, 2);
    EXPECT_EQ(dialog.reference(), "Data!$A$1:$B$1");
    dialog.findChild<QLineEdit*>("reference")->clear();
    // A typed reference with no sheet also gets the Data prefix while the chart sheet is active.
    QTest::keyClicks(dialog.findChild<QLineEdit*>("reference"), "A1");
    EXPECT_EQ(dialog.reference(), "Data!$A$1");
    // The run reads the block from the sheet it names, not from the chart sheet.
    const excel::Reference ref = excel::parseReference(dialog.reference().toStdString());
    EXPECT_EQ(ref.sheet, "Data");
}

TEST(BlockPickerTest, TheFieldHasTheFocusAndATypedReferenceIsHighlighted)
{
    test::MemoryWorkbook book("t.xlsx");
    book.addWorksheet("One").setRows(1, 1, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    book.addWorksheet("Two 2").setText(1, 1, "x");
    BlockPickerDialog dialog(book, "Highlight a block of cells with mouse");
    dialog.show();
    // The dialog must be the active window for focusWidget() to report the field.
    QApplication::setActiveWindow(&dialog);
    auto* field = dialog.findChild<QLineEdit*>("reference");
    EXPECT_EQ(dialog.focusWidget(), field);

    auto* tabs = dialog.findChild<QTabWidget*>();
    // Each tab page is the grid of one worksheet, in the workbook's order.
    const QList<QTableView*> grids = {qobject_cast<QTableView*>(tabs->widget(0)),
                                      qobject_cast<QTableView*>(tabs->widget(1))};
    QTest::keyClicks(field, "b2:c3");
    EXPECT_EQ(field->text(), "b2:c3"); // the grid follows the field without rewriting it
    // The selection follows the field, 0-based: b2:c3 selects rows 1 to 2 and columns 1 to 2, four
    // cells in all.
    QModelIndexList cells = grids[0]->selectionModel()->selectedIndexes();
    // QModelIndex sorts by row, then column, so front and back are the block's corners.
    std::sort(cells.begin(), cells.end());
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells.front().row(), 1);
    EXPECT_EQ(cells.front().column(), 1);
    EXPECT_EQ(cells.back().row(), 2);
    EXPECT_EQ(cells.back().column(), 2);

    field->clear();
    // The sheet name is matched whatever its case, and typing it switches the tabs to that sheet.
    // reference() then writes the name as the workbook holds it, quoted.
    QTest::keyClicks(field, "'two 2'!A1");
    EXPECT_EQ(dialog.findChild<QTabWidget*>()->currentIndex(), 1);
    EXPECT_EQ(grids[1]->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(dialog.reference(), "'Two 2'!$A$1");
}

// One typed reference and the problem text it should raise.
struct PickerCase {
    const char* typed;
    const char* problem; // "" when OK closes the picker
};

TEST(BlockPickerTest, OkWithAReferenceThatNamesNoBlockKeepsThePickerOpen)
{
    test::MemoryWorkbook book("v.xlsx");
    book.addWorksheet("Data").setText(1, 1, "a");
    // The first three name no block: an empty field, a half-written range and an unknown sheet.
    // The last two close the picker; "data!A1" shows that sheet names match whatever their case.
    const PickerCase cases[] = {
        {"", "Type a reference such as B2:D5, or highlight a block."},
        {"B2:", "\"B2:\" is not a cell reference. Type one such as B2:D5."},
        {"Nowhere!A1", "There is no worksheet \"Nowhere\" in this workbook."},
        {"B2:D5", ""},
        {"data!A1", ""},
    };
    for (const PickerCase& c : cases) {
        // A new dialog for each case, so no earlier accept or problem text carries over.
        BlockPickerDialog dialog(book, "Highlight a block of cells with mouse");
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit*>("reference"), c.typed);
        QTest::keyClick(dialog.findChild<QLineEdit*>("reference"), Qt::Key_Return);
        const auto* problem = dialog.findChild<QLabel*>("problem");
        // On a problem the dialog stays visible and its result stays Rejected. On success it
        // closes as Accepted.
        EXPECT_EQ(dialog.isVisible(), *c.problem != 0) << c.typed;
        EXPECT_EQ(dialog.result(), *c.problem != 0 ? QDialog::Rejected : QDialog::Accepted) << c.typed;
        EXPECT_EQ(problem->isVisible(), *c.problem != 0) << c.typed;
        if (*c.problem != 0) {
            EXPECT_EQ(problem->text(), c.problem);
        }
    }
}

TEST(BlockPickerTest, SheetPrefixQuotesWhereNeeded)
{
    // Prefixes are quoted for a space, for a name made only of digits, and for an apostrophe,
    // which is doubled as well.
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("Sheet1"), "Sheet1!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("Sales 2020"), "'Sales 2020'!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("2020"), "'2020'!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("it's"), "'it''s'!");
}

} // namespace
} // namespace sw::app
