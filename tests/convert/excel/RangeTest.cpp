#include "convert/excel/Range.h"

#include "convert/excel/ServerError.h"
#include "tests/support/MemoryWorkbook.h"

#include <gtest/gtest.h>

namespace sw::excel {
namespace {

TEST(RangeTest, RowsAndColumnsItemsAndCounts)
{
    test::MemoryWorksheet sheet("S");
    sheet.setText(5, 4, "corner");
    const Range block(sheet, 2, 2, 5, 4);
    EXPECT_EQ(block.Rows().count(), 4);
    EXPECT_EQ(block.Columns().count(), 3);
    EXPECT_EQ(block.Rows().item(block.Rows().count()).Row(), 5);
    EXPECT_EQ(block.Columns().item(block.Columns().count()).Column(), 4);
    EXPECT_EQ(block.Columns().item(1).Column(), 2);
    EXPECT_EQ(sheet.Cells(5, 4).Text(), "corner");
    EXPECT_EQ(sheet.Cells(1, 1).Text(), "");
    EXPECT_EQ(&block.Worksheet(), &sheet);
    EXPECT_THROW((void)block.Rows().item(5), ServerError);
    EXPECT_THROW((void)block.Columns().item(0), ServerError);
}

TEST(RangeTest, CornersOutsideTheSheetAreRefused)
{
    test::MemoryWorksheet sheet("S");
    EXPECT_NO_THROW((void)sheet.Cells(kMaxRows, kMaxColumns));
    EXPECT_THROW((void)sheet.Cells(0, 1), ServerError);
    EXPECT_THROW((void)sheet.Cells(1, kMaxColumns + 1), ServerError);
    EXPECT_THROW(Range(sheet, 3, 1, 2, 1), ServerError);
}

TEST(RangeTest, UsedRangeCoversFirstToLastUsedCell)
{
    test::MemoryWorksheet sheet("S");
    EXPECT_EQ(sheet.UsedRange().address(), "A1");
    sheet.setText(3, 4, "x").setText(4, 3, "");
    EXPECT_EQ(sheet.UsedRange().address(), "C3:D4");
}

struct ReferenceCase {
    std::string text;
    std::optional<std::string> sheet;
    int32_t firstRow, firstColumn, lastRow, lastColumn;
    friend void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.text; }
};

class ParseReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ParseReferenceTest, Parses)
{
    const auto& c = GetParam();
    const Reference ref = parseReference(c.text);
    EXPECT_EQ(ref.sheet, c.sheet);
    EXPECT_EQ(ref.firstRow, c.firstRow);
    EXPECT_EQ(ref.firstColumn, c.firstColumn);
    EXPECT_EQ(ref.lastRow, c.lastRow);
    EXPECT_EQ(ref.lastColumn, c.lastColumn);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseReferenceTest,
                         testing::Values(ReferenceCase{"A1", std::nullopt, 1, 1, 1, 1},
                                         ReferenceCase{"$B$2:D5", std::nullopt, 2, 2, 5, 4},
                                         ReferenceCase{"d5:b2", std::nullopt, 2, 2, 5, 4},
                                         ReferenceCase{"XFD1048576", std::nullopt, 1048576, 16384, 1048576,
                                                       16384},
                                         ReferenceCase{"Sales 2020!A1:AA3", "Sales 2020", 1, 1, 3, 27},
                                         ReferenceCase{"'Bob''s!'!C3", "Bob's!", 3, 3, 3, 3}));

TEST(ParseReferenceTest, RefusesWhatIsNoBlock)
{
    for (const char* text : {"", "A", "1", "A0", "XFE1", "A1048577", "A1:", "A1:B", "A1 B2", "!A1", "'S!A1",
                             "A1:B2:C3", "ABCDE1"}) {
        EXPECT_THROW((void)parseReference(text), ServerError) << text;
    }
}

TEST(RangeTest, ColumnNames)
{
    EXPECT_EQ(columnName(1), "A");
    EXPECT_EQ(columnName(26), "Z");
    EXPECT_EQ(columnName(27), "AA");
    EXPECT_EQ(columnName(702), "ZZ");
    EXPECT_EQ(columnName(703), "AAA");
    EXPECT_EQ(columnName(16384), "XFD");
}

} // namespace
} // namespace sw::excel
