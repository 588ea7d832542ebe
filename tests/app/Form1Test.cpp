#include "app/Form1.h"

#include "convert/excel/memory/MemoryWorkbook.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakeProcessProbe.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace sw::app {
namespace {

TEST(Form1Test, StartConvertingRunsTheListedWorkbooksWithTheWindowsOptions)
{
    int argc = 1;
    char name[] = "sw_app_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    excel::memory::MemoryOpener opener;
    excel::memory::MemoryWorkbook book("a.xlsx");
    book.addWorksheet("Sheet1").setRows(1, 1, {{"a", "b"}, {"c", "d"}});
    opener.add("/w/a.xlsx", book);
    platform::fakes::FakeProcessProbe probe;
    platform::fakes::FakeMessageBoxes boxes;
    Form1 window(opener, probe, boxes);

    const convert::ConversionOptions defaults = window.options();
    EXPECT_EQ(defaults.scope, convert::Scope::EntireWorkbook);
    EXPECT_EQ(defaults.mode, convert::CommandMode::CreateTableThenInsert);
    EXPECT_TRUE(defaults.semicolon);
    EXPECT_EQ(defaults.tableName, "Table1");
    EXPECT_EQ(defaults.delimiter, "'");

    window.addInputFiles({"/w/a.xlsx"});
    auto* start = window.findChild<QPushButton*>("PushButton2");
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(window.resultLines(), QStringList({"CREATE TABLE 'Table1_Sheet1' ('fld1' text,'fld2' text);",
                                                 "INSERT INTO 'Table1_Sheet1' VALUES ('a','b');",
                                                 "INSERT INTO 'Table1_Sheet1' VALUES ('c','d');"}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Done."});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    window.PushButton9_Click();
    EXPECT_TRUE(window.resultLines().isEmpty());
}

} // namespace
} // namespace sw::app
