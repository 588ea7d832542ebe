// The cells of one table as runs, the way OpenDocument writes them: a run of rows that
// repeat (table:number-rows-repeated) holds runs of cells that repeat
// (table:number-columns-repeated), so a repeat costs one entry whatever its length.
// Only cells with content are kept.
#pragma once

#include "convert/excel/common/StringPool.h"
#include "convert/excel/common/TabbedWorkbook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::ods::detail {

using excel::common::StringPool;

enum class CellKind : uint8_t { Number, Bool, Text, Error };

// What a number stands for: the value type of the file (a date, a date with a time, a duration)
// that a format code has to tell the tables that read the cell.
enum class NumberMeaning : uint8_t { Plain, Date, DateTime, Duration };

// The format code that shows a number of that meaning: "General", "yyyy-mm-dd",
// "yyyy-mm-dd hh:mm:ss" or "[h]:mm:ss".
[[nodiscard]] const char* formatCodeOf(NumberMeaning meaning);

// One cell with content: its value and the text it displays.
struct StoredCell {
    CellKind kind = CellKind::Text;
    NumberMeaning meaning = NumberMeaning::Plain; // Number only
    uint32_t format = 0; // Number, Bool: the code index of its number style; 0 shows `text`
    double number = 0;   // Number: the value; Bool: 0 or 1
    uint32_t value = 0;  // Text, Error: pool id of the string value or error code
    uint32_t text = 0;   // pool id of the displayed text
};

// The rectangle of cells with content; `any` is false when there is none.
using excel::common::UsedBounds;

class CellRuns {
public:
    // Adds the content cells of one row run: cells of `row`..`row + rowCount - 1` in columns
    // `column`..`column + columnCount - 1` show `cell`. Rows come in order, each row's cells
    // in order; call endRows when a row run is complete.
    void addCells(int32_t column, int32_t columnCount, const StoredCell& cell);
    void endRows(int32_t row, int32_t rowCount);

    // The cell at (row, column), or none where no content is stored.
    [[nodiscard]] std::optional<StoredCell> find(int32_t row, int32_t column) const;
    [[nodiscard]] const UsedBounds& used() const { return m_used; }

    // Walks the content cells of one row in column order.
    class RowCursor {
    public:
        // Fills the next run's first column, count and cell; false after the last.
        bool next(int32_t& column, int32_t& count, StoredCell& cell);

    private:
        friend class CellRuns;
        const CellRuns* m_runs = nullptr;
        size_t m_at = 0;
        size_t m_end = 0;
    };
    [[nodiscard]] RowCursor row(int32_t row) const;

private:
    // The cell of a run of columns in one row run, packed into 24 bytes: columns and counts
    // stay within a worksheet's 16,384 columns, and a cell uses either a format (Number,
    // Bool) or a value (Text, Error), the other being 0. Sheets of millions of cells keep
    // one of these for each.
    struct ColumnRun {
        uint16_t firstColumn;
        uint16_t count;
        CellKind kind;
        NumberMeaning meaning;
        uint32_t formatOrValue;
        uint32_t text;
        double number;

        [[nodiscard]] StoredCell cell() const;
    };
    struct RowRun {
        int32_t firstRow;
        int32_t count;
        uint64_t firstColumnRun; // index into m_columnRuns
        uint32_t columnRuns;
    };
    // Column runs in blocks of a fixed size: a sheet of millions of cells grows without
    // copying them all to a larger array and without the unused half such an array keeps.
    class ColumnRunBlocks {
    public:
        void push(const ColumnRun& run);
        [[nodiscard]] uint64_t size() const { return m_size; }
        [[nodiscard]] const ColumnRun& operator[](uint64_t at) const
        {
            return m_blocks[at >> kBlockBits][at & kBlockMask];
        }
        [[nodiscard]] const ColumnRun& back() const { return (*this)[m_size - 1]; }

    private:
        static constexpr unsigned kBlockBits = 16;
        static constexpr uint64_t kBlockMask = (uint64_t{1} << kBlockBits) - 1;
        std::vector<std::unique_ptr<ColumnRun[]>> m_blocks;
        uint64_t m_size = 0;
    };
    [[nodiscard]] const RowRun* findRow(int32_t row) const;

    ColumnRunBlocks m_columnRuns;
    std::vector<RowRun> m_rowRuns;
    size_t m_pendingRuns = 0; // column runs added since the last endRows
    UsedBounds m_used;
};

} // namespace sw::ods::detail
