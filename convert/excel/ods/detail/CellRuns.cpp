/*
 * Stores a table's content cells as row runs, each pointing at a contiguous slice of column runs
 * kept in fixed-size blocks. Writers call addCells for each column run of a row run, in column
 * order, then endRows, which files the pending runs under the row range and widens the used
 * bounds. find binary-searches the row runs by first row, then that row's column runs by first
 * column. RowCursor walks one row's slice in order.
 */
#include "convert/excel/ods/detail/CellRuns.h"

#include "convert/excel/Cell.h"

#include <algorithm>
#include <stdexcept>

namespace sw::ods::detail {

const char* formatCodeOf(NumberMeaning meaning)
{
    switch (meaning) {
    case NumberMeaning::Date:
        return "yyyy-mm-dd";
    case NumberMeaning::DateTime:
        return "yyyy-mm-dd hh:mm:ss";
    case NumberMeaning::Duration:
        return "[h]:mm:ss";
    case NumberMeaning::Plain:
        break;
    }
    // Plain gets "General".
    return "General";
}

void CellRuns::ColumnRunBlocks::push(const ColumnRun& run)
{
    // A block of 65,536 runs is allocated whenever the count reaches a multiple of the block size,
    // e.g. at 0 and 65,536. Its slots are left unset because operator[] only reads below m_size.
    if ((m_size & kBlockMask) == 0)
        m_blocks.push_back(std::make_unique_for_overwrite<ColumnRun[]>(size_t{1} << kBlockBits));
    m_blocks.back()[m_size & kBlockMask] = run;
    ++m_size;
}

namespace {

bool hasFormat(CellKind kind)
{
    return kind == CellKind::Number || kind == CellKind::Bool;
}

} // namespace

StoredCell CellRuns::ColumnRun::cell() const
{
    StoredCell cell;
    cell.kind = kind;
    // Number and Bool cells get formatOrValue back as their format, Text and Error cells as their
    // value; the other field stays 0, as addCells demands.
    cell.meaning = meaning;
    (hasFormat(kind) ? cell.format : cell.value) = formatOrValue;
    cell.number = number;
    cell.text = text;
    return cell;
}

void CellRuns::addCells(int32_t column, int32_t columnCount, const StoredCell& cell)
{
    static_assert(excel::kMaxColumns <= UINT16_MAX);
    // Both ends must lie within 1..kMaxColumns so that they fit the uint16_t fields; e.g. column
    // 10 with count 3 covers columns 10..12.
    if (column < 1 || columnCount < 1 || column + columnCount - 1 > excel::kMaxColumns)
        throw std::out_of_range("cells past the last column");
    // Only one of the two fields is packed, so the one the kind does not use must be 0.
    if ((hasFormat(cell.kind) ? cell.value : cell.format) != 0)
        throw std::invalid_argument("a cell with both a format and a value");
    if (m_columnRuns.size() >= UINT32_MAX)
        throw std::length_error("too many cells");
    const uint32_t formatOrValue = hasFormat(cell.kind) ? cell.format : cell.value;
    m_columnRuns.push({static_cast<uint16_t>(column), static_cast<uint16_t>(columnCount), cell.kind,
                       cell.meaning, formatOrValue, cell.text, cell.number});
    ++m_pendingRuns;
}

void CellRuns::endRows(int32_t row, int32_t rowCount)
{
    // A row run without content cells is not recorded, so findRow finds nothing for its rows.
    if (m_pendingRuns == 0)
        return;
    // The pending runs are the last ones pushed; e.g. 10 runs with 3 pending gives first index 7.
    const uint64_t first = m_columnRuns.size() - m_pendingRuns;
    m_rowRuns.push_back({row, rowCount, first, static_cast<uint32_t>(m_pendingRuns)});
    // Runs arrive in column order, so the first pending run holds the leftmost column and the last
    // one the rightmost.
    const int32_t firstColumn = m_columnRuns[first].firstColumn;
    const ColumnRun& lastRun = m_columnRuns.back();
    const int32_t lastColumn = lastRun.firstColumn + lastRun.count - 1;
    if (!m_used.any) {
        m_used = {true, row, firstColumn, row + rowCount - 1, lastColumn};
    } else {
        m_used.firstColumn = std::min(m_used.firstColumn, firstColumn);
        m_used.lastColumn = std::max(m_used.lastColumn, lastColumn);
        // Row runs arrive in increasing order, so the newest one ends the bounds and firstRow
        // keeps its first value.
        m_used.lastRow = row + rowCount - 1;
    }
    m_pendingRuns = 0;
}

const CellRuns::RowRun* CellRuns::findRow(int32_t row) const
{
    // The last run that starts at or before the row.
    const auto after =
        std::upper_bound(m_rowRuns.begin(), m_rowRuns.end(), row,
                         [](int32_t wanted, const RowRun& run) { return wanted < run.firstRow; });
    if (after == m_rowRuns.begin())
        return nullptr;
    const RowRun& run = *(after - 1);
    // The run found may end before the row, e.g. a run of rows 3..4 when row 6 is asked for.
    return row < run.firstRow + run.count ? &run : nullptr;
}

std::optional<StoredCell> CellRuns::find(int32_t row, int32_t column) const
{
    const RowRun* rowRun = findRow(row);
    if (!rowRun)
        return std::nullopt;
    // The last column run of the row that starts at or before the column.
    uint64_t low = rowRun->firstColumnRun;
    uint64_t high = low + rowRun->columnRuns; // runs in [low, high) may start after it
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        // This is an upper bound: low ends one past the last run that starts at or before the
        // column.
        if (column < m_columnRuns[middle].firstColumn)
            high = middle;
        else
            low = middle + 1;
    }
    // No run of this row starts at or before the column.
    if (low == rowRun->firstColumnRun)
        return std::nullopt;
    const ColumnRun& run = m_columnRuns[low - 1];
    if (column >= run.firstColumn + run.count)
        return std::nullopt;
    return run.cell();
}

CellRuns::RowCursor CellRuns::row(int32_t row) const
{
    RowCursor cursor;
    cursor.m_runs = this;
    if (const RowRun* rowRun = findRow(row)) {
        // Without a matching row run, m_at and m_end stay 0, so next returns false at once.
        cursor.m_at = rowRun->firstColumnRun;
        cursor.m_end = rowRun->firstColumnRun + rowRun->columnRuns;
    }
    return cursor;
}

bool CellRuns::RowCursor::next(int32_t& column, int32_t& count, StoredCell& cell)
{
    if (m_at >= m_end)
        return false;
    const ColumnRun& run = m_runs->m_columnRuns[m_at++];
    column = run.firstColumn;
    count = run.count;
    cell = run.cell();
    return true;
}

} // namespace sw::ods::detail
