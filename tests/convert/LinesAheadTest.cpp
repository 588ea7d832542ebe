// Lines made on threads of their own come to the writer as one thread would read them: every
// line in order, a line that cannot be made at its place, and an early stop that hangs nothing,
// with one making thread or several.
#include "convert/LinesAhead.h"

#include "convert/excel/ServerError.h"
#include "tests/support/MemoryWorkbook.h"

#include <gtest/gtest.h>

#include <tuple>

namespace sw::convert {
namespace {

test::MemoryWorksheet& numberedSheet(test::MemoryWorkbook& book, int32_t rows)
{
    test::MemoryWorksheet& sheet = book.addWorksheet("S");
    for (int32_t row = 1; row <= rows; ++row) {
        sheet.setText(row, 1, "r" + std::to_string(row));
        if (row % 3 == 0)
            sheet.setText(row, 3, std::string(static_cast<size_t>(row % 50), 'x'));
    }
    return sheet;
}

using Texts = std::vector<std::string>;

// The rows first..last of columns 1 to 3 of `sheet`, made ahead by `makers` threads or on
// demand, in blocks as for lines of `cellsPerLine` cells (the wider, the fewer lines a block).
LinesAhead<Texts> rowsOf(const excel::Worksheet& sheet, int32_t first, int32_t last, bool ahead = true,
                         size_t cellsPerLine = 3, int makers = 1)
{
    return {first,        last,
            cellsPerLine, [&sheet](int32_t row, Texts& texts) { sheet.rowTexts(row, 1, 3, texts); },
            ahead,        makers};
}

TEST(LinesAheadTest, EveryRowInOrderAcrossBlockEnds)
{
    for (const auto& [rows, cellsPerLine, makers] :
         std::vector<std::tuple<int32_t, size_t, int>>{{1, 3, 1},
                                                       {255, 3, 1},
                                                       {256, 3, 1},
                                                       {257, 3, 1},
                                                       {1000, 3, 1},
                                                       {1000, 20'000, 1},
                                                       {50, 1'000'000, 1},
                                                       {1, 3, 2},
                                                       {257, 3, 2},
                                                       {5000, 3, 2},
                                                       {1000, 20'000, 3}}) {
        test::MemoryWorkbook book;
        const test::MemoryWorksheet& sheet = numberedSheet(book, rows);
        LinesAhead<Texts> ahead = rowsOf(sheet, 1, rows, true, cellsPerLine, makers);
        std::vector<std::string> texts = {"stale"};
        std::vector<std::string> expected;
        int32_t row = 0;
        while (ahead.next(texts)) {
            ++row;
            sheet.rowTexts(row, 1, 3, expected);
            ASSERT_EQ(texts, expected) << rows << " rows, row " << row << ", " << makers << " makers";
        }
        EXPECT_EQ(row, rows);
        EXPECT_FALSE(ahead.next(texts)); // and stays at the end
    }
}

TEST(LinesAheadTest, ARowThatCannotBeReadStopsThereAfterTheRowsBefore)
{
    test::MemoryWorkbook book;
    test::MemoryWorksheet& sheet = numberedSheet(book, 1000);
    sheet.failOnRow(700, "row 700 is unreadable");
    // Blocks of 256 rows: with two makers the block after the failing one is made as well.
    for (const auto& [ahead, makers] : {std::pair{true, 1}, std::pair{true, 2}, std::pair{false, 1}}) {
        LinesAhead<Texts> lines = rowsOf(sheet, 1, 1000, ahead, 3, makers);
        Texts texts;
        int32_t rows = 0;
        try {
            while (lines.next(texts))
                ++rows;
            ADD_FAILURE() << "expected the row's error";
        } catch (const excel::ServerError& e) {
            EXPECT_STREQ(e.what(), "row 700 is unreadable");
        }
        EXPECT_EQ(rows, 699) << ahead;
        EXPECT_EQ(texts.front(), "r699") << ahead;
        EXPECT_FALSE(lines.next(texts)) << ahead; // nothing after the failed row
    }
}

TEST(LinesAheadTest, StoppingEarlyEndsTheMakingThread)
{
    test::MemoryWorkbook book;
    const test::MemoryWorksheet& sheet = numberedSheet(book, 5000);
    for (const auto& [taken, makers] :
         {std::pair{0, 1}, std::pair{1, 1}, std::pair{300, 1}, std::pair{0, 2}, std::pair{300, 2}}) {
        LinesAhead<Texts> ahead = rowsOf(sheet, 1, 5000, true, 3, makers);
        std::vector<std::string> texts;
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(ahead.next(texts));
    } // the destructor returns: nothing waits on a full queue
}

} // namespace
} // namespace sw::convert
