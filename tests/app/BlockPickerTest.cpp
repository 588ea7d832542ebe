#include "app/BlockPicker.h"

#include "convert/excel/memory/MemoryWorkbook.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace sw::app {
namespace {

TEST(BlockPickerTest, ReferenceShowsTheSelectionAsASpreadsheetWritesIt)
{
    excel::memory::MemoryWorkbook book("b.xlsx");
    book.addWorksheet("Data").setRows(1, 1, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}});
    book.addWorksheet("Sheet 2").setText(3, 3, "x");
    book.addWorksheet("Bob's");
    BlockPickerDialog dialog(book, "Highlight a block of cells with mouse");

    dialog.selectBlock(0, 2, 2, 5, 4);
    EXPECT_EQ(dialog.reference(), "$B$2:$D$5");
    dialog.selectBlock(0, 1, 1, 1, 1);
    EXPECT_EQ(dialog.reference(), "$A$1");
    dialog.selectBlock(1, 3, 3, 3, 3);
    EXPECT_EQ(dialog.reference(), "'Sheet 2'!$C$3");
    dialog.selectBlock(2, 1, 1, 2, 2);
    EXPECT_EQ(dialog.reference(), "'Bob''s'!$A$1:$B$2");

    const auto* grid = dialog.findChildren<QTableView*>().front();
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 2)).toString(), "g");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "C");

    dialog.findChild<QLineEdit*>("reference")->setText(" Data!A1:B2 ");
    EXPECT_EQ(dialog.reference(), "Data!A1:B2");
}

TEST(BlockPickerTest, SheetPrefixQuotesWhereNeeded)
{
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("Sheet1"), "Sheet1!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("Sales 2020"), "'Sales 2020'!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("2020"), "'2020'!");
    EXPECT_EQ(BlockPickerDialog::sheetPrefix("it's"), "'it''s'!");
}

} // namespace
} // namespace sw::app
