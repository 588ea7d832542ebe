// The cell runs of a table: every field of a stored cell comes back as it was stored, by
// find and by the row cursor, across the blocks the runs are kept in and at the sheet's edge.
#include "convert/excel/ods/detail/CellRuns.h"
#include "convert/excel/Cell.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sw::ods::detail {
namespace {

// Flattens every field of a stored cell into one string, so a mismatch shows all fields side by
// side. Numbers are compared as std::to_string writes them, to six decimal places.
std::string describe(const StoredCell& cell)
{
    return "kind " + std::to_string(static_cast<int>(cell.kind)) + " meaning " +
           std::to_string(static_cast<int>(cell.meaning)) + " format " + std::to_string(cell.format) +
           " number " + std::to_string(cell.number) + " value " + std::to_string(cell.value) + " text " +
           std::to_string(cell.text);
}

// Builds a Number cell. Its value field keeps the default of a fresh StoredCell, so describe still
// compares it.
StoredCell number(double value, uint32_t format, NumberMeaning meaning, uint32_t text)
{
    StoredCell cell;
    cell.kind = CellKind::Number;
    cell.number = value;
    cell.format = format;
    cell.meaning = meaning;
    cell.text = text;
    return cell;
}

// Builds a cell of the given kind, Text or Error in the test, holding two string indices. Its
// number and format stay at their defaults.
StoredCell textCell(CellKind kind, uint32_t value, uint32_t text)
{
    StoredCell cell;
    cell.kind = kind;
    cell.value = value;
    cell.text = text;
    return cell;
}

// Adds one row of runs and ends it as two rows. Each run must then come back from the row cursor,
// in order and field for field, and from find at every column it covers.
TEST(CellRunsTest, GivesBackEveryFieldOfEachKind)
{
    // The Bool cell also carries a number, a format and a text, so a reader that drops fields for
    // this kind would fail.
    StoredCell boolean;
    boolean.kind = CellKind::Bool;
    boolean.number = 1;
    boolean.format = 7;
    boolean.text = 3;
    struct Stored {
        int32_t column;
        int32_t count;
        StoredCell cell;
    };
    // Runs of column, count and cell. Column 2 covers 2 to 4, which leaves gaps at 5 and 8. The
    // last run starts at kMaxColumns - 1 with count 2, so it ends exactly on the last column.
    // 4294967295u is the largest uint32_t, which tests the full field range.
    const Stored row[] = {
        {1, 1, number(-2.5, 0, NumberMeaning::Plain, 11)},
        {2, 3, number(45000.25, 4294967295u, NumberMeaning::DateTime, 12)},
        {6, 1, boolean},
        {7, 1, textCell(CellKind::Text, 4294967295u, 4294967294u)},
        {9, 1, textCell(CellKind::Error, 5, 6)},
        {excel::kMaxColumns - 1, 2, number(1e300, 9, NumberMeaning::Duration, 13)},
    };
    CellRuns runs;
    for (const Stored& stored : row)
        runs.addCells(stored.column, stored.count, stored.cell);
    // The runs added so far become the content of both rows, so each row must yield the same
    // sequence.
    runs.endRows(4, 2); // rows 4 and 5

    for (const int32_t at : {4, 5}) {
        CellRuns::RowCursor cursor = runs.row(at);
        for (const Stored& stored : row) {
            int32_t column = 0;
            int32_t count = 0;
            StoredCell cell;
            // Every stored run must still be there, in the order it was added.
            ASSERT_TRUE(cursor.next(column, count, cell));
            EXPECT_EQ(column, stored.column);
            EXPECT_EQ(count, stored.count);
            EXPECT_EQ(describe(cell), describe(stored.cell));
            // find must answer for each column inside a run, not only for its first column. For
            // {2, 3}, that is columns 2, 3 and 4.
            for (int32_t covered = stored.column; covered < stored.column + stored.count; ++covered) {
                const auto found = runs.find(at, covered);
                ASSERT_TRUE(found) << at << "," << covered;
                EXPECT_EQ(describe(*found), describe(stored.cell)) << at << "," << covered;
            }
        }
        int32_t column = 0;
        int32_t count = 0;
        StoredCell cell;
        // After the last run, the cursor reports that it has nothing more.
        EXPECT_FALSE(cursor.next(column, count, cell));
    }
    // Rows 3 and 6 lie outside the ended rows. Columns 5 and 8 of row 4 fall in the gaps between
    // runs.
    for (const auto& [at, column] : {std::pair{3, 1}, std::pair{6, 1}, std::pair{4, 5}, std::pair{4, 8}})
        EXPECT_FALSE(runs.find(at, column)) << at << "," << column;
    // The used columns run from the first run's column 1 to the end of the last run: kMaxColumns -
    // 1 + 2 - 1 = kMaxColumns.
    EXPECT_EQ(runs.used().firstColumn, 1);
    EXPECT_EQ(runs.used().lastColumn, excel::kMaxColumns);
}

TEST(CellRunsTest, KeepsManyRowsAcrossBlocks)
{
    // More column runs than one block holds.
    CellRuns runs;
    // After row 21845, three runs per row have added 65535 runs. Rows 21845 to 21847 therefore
    // straddle the 65536th run.
    constexpr int32_t kRows = 30000;
    for (int32_t row = 1; row <= kRows; ++row) {
        for (int32_t column = 1; column <= 3; ++column)
            runs.addCells(column * 2, 1, number(row * 10 + column, 0, NumberMeaning::Plain, 0));
        // Each row is ended alone, with count 1, after its three runs.
        runs.endRows(row, 1);
    }
    for (const int32_t row : {1, 21845, 21846, 21847, kRows}) {
        for (int32_t column = 1; column <= 3; ++column) {
            const auto found = runs.find(row, column * 2);
            ASSERT_TRUE(found) << row << "," << column;
            EXPECT_EQ(found->number, row * 10 + column) << row << "," << column;
            // The odd column right after each run stays empty.
            EXPECT_FALSE(runs.find(row, column * 2 + 1));
        }
    }
}

TEST(CellRunsTest, RefusesCellsPastTheLastColumn)
{
    CellRuns runs;
    // Column kMaxColumns with count 2 would reach one column past the sheet. Column 0 lies before
    // the first column. addCells rejects both with std::out_of_range.
    EXPECT_THROW(runs.addCells(excel::kMaxColumns, 2, StoredCell()), std::out_of_range);
    EXPECT_THROW(runs.addCells(0, 1, StoredCell()), std::out_of_range);
}

} // namespace
} // namespace sw::ods::detail
