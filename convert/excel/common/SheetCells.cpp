/*
 * Packs a worksheet's cells into 32-bit words held in blocks that never move, and can hand rows to
 * another thread while they are still being added. CellStore::addRow sorts one row's cells by
 * column and keeps only the last cell per column. It pushes a header word plus 0–2 value words per
 * cell, records a RowEntry and tells an attached RowFeed. finish() flushes the row add() was
 * collecting, merges repeated row numbers if rows came out of order, and builds the dense index
 * that row() and find() use. RowFeed copies block pointers and row entries into a RowTable and
 * reports them as RowNews; RowsAsRead takes that news on the walking side and reads only rows
 * already reported.
 */
#include "convert/excel/common/SheetCells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace sw::excel::common {
namespace {

// Word layout: bits 0-13 column - 1, bits 14-17 kind, bits 18-31 format code index.
constexpr unsigned kKindShift = 14;
// The shifts leave 14 bits each for column - 1 and format. Example: column 3, kind Bool (2),
// format 5 gives 2 | 32768 | 1310720 = 1343490.
constexpr unsigned kFormatShift = 18;
// Decimal0 is 6, so the highest scale kind is 15, the largest value four bits hold.
static_assert(static_cast<int>(CellKind::Decimal0) + kMaxDecimalScale < 16, "kinds fit in four bits");

// Column - 1 and format are not masked, so each must fit in 14 bits for the fields to stay apart.
uint32_t header(const StoredCell& cell)
{
    return static_cast<uint32_t>(cell.column - 1) | (static_cast<uint32_t>(cell.kind) << kKindShift) |
           (cell.format << kFormatShift);
}

// The push order in addRow and the decoding in RowCursor::next both depend on these counts.
int valueWords(CellKind kind)
{
    switch (kind) {
    case CellKind::Empty:
        return 0;
    case CellKind::Number:
        return 2;
    default:
        return 1;
    }
}

} // namespace

// bit_cast keeps the double's exact bits; cellNumber casts them back.
StoredCell StoredCell::number(int32_t column, uint32_t format, double value)
{
    return {column, format, CellKind::Number, std::bit_cast<uint64_t>(value)};
}

double cellNumber(const StoredCell& cell)
{
    if (cell.kind == CellKind::Number)
        return std::bit_cast<double>(cell.payload);
    // Dividing two exact doubles rounds once, so the value equals the parsed decimal's.
    static constexpr std::array<double, kMaxDecimalScale + 1> kPowers = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                                         1e5, 1e6, 1e7, 1e8, 1e9};
    // Example: kind Decimal2 with mantissa 12345 gives scale 2 and 12345 / 100 = 123.45.
    const auto scale =
        static_cast<size_t>(static_cast<int>(cell.kind) - static_cast<int>(CellKind::Decimal0));
    // The low 32 bits are read back as int32, so a negative mantissa survives: -100 stored as
    // 4294967196 under Decimal1 gives -10.
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(cell.payload))) / kPowers[scale];
}

void UsedBounds::include(int32_t row, int32_t column)
{
    // The first point sets all four bounds; without `any`, the default zeros would count as a real
    // cell.
    if (!any) {
        *this = {true, row, column, row, column};
        return;
    }
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
    firstColumn = std::min(firstColumn, column);
    lastColumn = std::max(lastColumn, column);
}

void CellStore::push(uint32_t value)
{
    // A block is allocated only at a block boundary with no block there yet. Blocks are never
    // freed or moved, so pointers given to cursors and the feed stay valid. Their words start
    // uninitialised, and only words below m_size are read.
    if ((m_size & (kBlockWords - 1)) == 0 && (m_size >> kBlockBits) == m_blocks.size()) {
        m_blocks.push_back(std::make_unique_for_overwrite<uint32_t[]>(kBlockWords));
        m_blockStarts.push_back(m_blocks.back().get());
        if (m_feed)
            m_feed->blockAdded(m_blocks.size() - 1, m_blocks.back().get());
    }
    m_blocks[m_size >> kBlockBits][m_size & (kBlockWords - 1)] = value;
    ++m_size;
}

void CellStore::addRow(int32_t row, std::vector<StoredCell>& cells)
{
    if (cells.empty())
        return;
    const auto byColumn = [](const StoredCell& a, const StoredCell& b) { return a.column < b.column; };
    // stable_sort keeps arrival order among equal columns, so the later duplicate stays last.
    if (!std::is_sorted(cells.begin(), cells.end(), byColumn))
        std::stable_sort(cells.begin(), cells.end(), byColumn);
    // A repeated row number also clears the flag, and once cleared it stays false, sending
    // finish() to mergeRepeatedRows.
    if (!m_rows.empty() && row <= m_rows.back().row)
        m_rowsInOrder = false;
    // After sorting, the front and back cells carry the smallest and largest columns.
    m_bounds.include(row, cells.front().column);
    m_bounds.include(row, cells.back().column);
    RowEntry entry{m_size, row, 0};
    for (size_t i = 0; i < cells.size(); ++i) {
        // Example: columns 2, 2, 5 store the second 2 and the 5, so cells is 2.
        if (i + 1 < cells.size() && cells[i + 1].column == cells[i].column)
            continue; // the later of two cells in one column wins
        const StoredCell& cell = cells[i];
        push(header(cell));
        if (cell.kind == CellKind::Number) {
            push(static_cast<uint32_t>(cell.payload));
            push(static_cast<uint32_t>(cell.payload >> 32));
        } else if (valueWords(cell.kind) == 1) {
            push(static_cast<uint32_t>(cell.payload));
        }
        ++entry.cells;
    }
    m_rows.push_back(entry);
    if (m_feed)
        m_feed->rowAdded(entry, m_rowsInOrder);
}

void CellStore::declareBounds(const UsedBounds& declared)
{
    // A declaration counts only before any row or pending cell; a feed never declared reports
    // Stopped at end().
    if (m_feed && m_rows.empty() && m_pending.empty())
        m_feed->declare(declared);
}

void CellStore::add(int32_t row, const StoredCell& cell)
{
    // m_pendingRow starts at 0, and flushing the empty pending row is a no-op in addRow.
    if (row != m_pendingRow)
        flushPending();
    m_pendingRow = row;
    m_pending.push_back(cell);
}

void CellStore::flushPending()
{
    addRow(m_pendingRow, m_pending);
    m_pending.clear();
}

void CellStore::mergeRepeatedRows()
{
    // Stable sorting keeps entries of one row number in add order, so re-adding their cells lets
    // the later entry win per column.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const RowEntry& a, const RowEntry& b) { return a.row < b.row; });
    std::vector<RowEntry> merged;
    std::vector<StoredCell> cells;
    for (size_t i = 0; i < m_rows.size();) {
        size_t end = i + 1;
        while (end < m_rows.size() && m_rows[end].row == m_rows[i].row)
            ++end;
        if (end == i + 1) {
            merged.push_back(m_rows[i]);
        } else {
            // Copy the cells of every element of the repeated row to the end as one row.
            cells.clear();
            for (size_t k = i; k < end; ++k) {
                RowCursor cursor(m_blockStarts.data(), m_rows[k]);
                StoredCell cell;
                while (cursor.next(cell))
                    cells.push_back(cell);
            }
            // addRow appends the merged row's words and entry; the entry is copied and m_rows
            // trimmed back so the loop's indices stay valid. The old words stay in the blocks
            // unreferenced.
            const size_t before = m_rows.size();
            addRow(m_rows[i].row, cells);
            merged.push_back(m_rows.back());
            m_rows.resize(before);
        }
        i = end;
    }
    m_rows = std::move(merged);
}

void CellStore::finish()
{
    flushPending();
    m_pending.shrink_to_fit();
    // The feed is told the end before merging changes the rows.
    if (m_feed)
        m_feed->end();
    if (!m_rowsInOrder)
        mergeRepeatedRows();
    m_rowIndex.clear();
    if (m_rows.empty())
        return;
    m_firstRow = m_rows.front().row;
    // Example: rows 3 and 7 give five slots, and slots for rows 4–6 hold kNoRow.
    m_rowIndex.assign(static_cast<size_t>(m_rows.back().row - m_firstRow) + 1, kNoRow);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rowIndex[static_cast<size_t>(m_rows[i].row - m_firstRow)] = static_cast<uint32_t>(i);
}

bool CellStore::RowCursor::next(StoredCell& cell)
{
    if (m_left == 0)
        return false;
    const uint32_t head = word(m_at++);
    cell.column = static_cast<int32_t>(head & 0x3fff) + 1;
    cell.kind = static_cast<CellKind>((head >> kKindShift) & 0xf);
    cell.format = head >> kFormatShift;
    switch (valueWords(cell.kind)) {
    case 0:
        cell.payload = 0;
        break;
    case 1:
        cell.payload = word(m_at++);
        break;
    default:
        // The low word comes first, matching addRow's push order.
        cell.payload = word(m_at) | (static_cast<uint64_t>(word(m_at + 1)) << 32);
        m_at += 2;
        break;
    }
    --m_left;
    return true;
}

CellStore::RowCursor CellStore::row(int32_t row) const
{
    // A row outside the index gives an empty cursor, whose next() returns false at once.
    if (row < m_firstRow || m_rowIndex.empty() || static_cast<size_t>(row - m_firstRow) >= m_rowIndex.size())
        return {};
    const uint32_t index = m_rowIndex[static_cast<size_t>(row - m_firstRow)];
    if (index == kNoRow)
        return {};
    return {m_blockStarts.data(), m_rows[index]};
}

std::optional<StoredCell> CellStore::find(int32_t rowNumber, int32_t column) const
{
    RowCursor cursor = row(rowNumber);
    StoredCell cell;
    while (cursor.next(cell)) {
        if (cell.column == column)
            return cell;
        // Cells are in column order, so the search stops once past the column.
        if (cell.column > column)
            break;
    }
    return std::nullopt;
}

void RowFeed::declare(const UsedBounds& area)
{
    if (m_state != State::Undeclared)
        return;
    if (!area.any) {
        stop();
        return;
    }
    // Room for every row and cell of the area: the memory is only reserved, and touched as
    // rows come.
    const auto rows = static_cast<uint64_t>(area.lastRow - area.firstRow) + 1;
    const auto columns = static_cast<uint64_t>(area.lastColumn - area.firstColumn) + 1;
    m_rowCapacity = rows;
    // Worst case, every cell takes three words; two spare entries cover the truncated quotient and
    // a partly filled block. Example: 1000 rows × 10 columns × 3 / 262144 = 0, so 2 blocks.
    m_blockCapacity = rows * columns * CellStore::kMaxWordsPerCell / CellStore::kBlockWords + 2;
    m_table.rows = std::make_unique_for_overwrite<CellStore::RowEntry[]>(m_rowCapacity);
    m_table.blocks = std::make_unique<const uint32_t*[]>(m_blockCapacity);
    m_open = true;
    m_state = State::Publishing;
    m_news.push({RowNews::Kind::Declared, 0, 0, area});
}

void RowFeed::blockAdded(size_t index, const uint32_t* words)
{
    // A block past capacity means more words than the area allows, so publishing stops.
    if (index < m_blockCapacity)
        m_table.blocks[index] = words;
    else
        stop();
}

void RowFeed::rowAdded(const CellStore::RowEntry& entry, bool inOrder)
{
    // Every kBatchRows rows, the adding thread checks whether the walk stopped the pipeline.
    if (++m_seen % kBatchRows == 0 && m_news.stopToken().stop_requested())
        throw Cancelled{};
    if (!inOrder) {
        // Reordered is told only once.
        if (!std::exchange(m_toldOrder, true))
            m_news.push({RowNews::Kind::Reordered, 0, 0, {}});
        stop();
        return;
    }
    // This covers both a feed already stopped and more rows than the declared area has room for.
    if (!m_open || m_added == m_rowCapacity) {
        stop();
        return;
    }
    m_table.rows[m_added++] = entry;
    // Only full batches are told here; the remainder is told by end().
    if (m_added % kBatchRows == 0)
        tell(RowNews::Kind::Published);
}

void RowFeed::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_open = false;
    // After Ended, no Stopped follows, so the walk keeps every published row.
    if (m_state != State::Ended)
        tell(RowNews::Kind::Stopped);
}

void RowFeed::end()
{
    if (m_stopped)
        return;
    m_open = false;
    // A feed never declared reports Stopped, and the walk then waits for the whole store.
    tell(m_state == State::Publishing ? RowNews::Kind::Ended : RowNews::Kind::Stopped);
}

void RowFeed::tell(RowNews::Kind kind)
{
    if (kind == RowNews::Kind::Stopped) {
        m_state = State::Stopped;
        m_news.push({kind, 0, 0, {}});
        return;
    }
    m_state = kind == RowNews::Kind::Ended ? State::Ended : State::Publishing;
    // The rows told of were written before: the pipeline hands them over with the news.
    m_news.push({kind, m_added, m_added > 0 ? m_table.rows[m_added - 1].row : 0, {}});
}

bool RowsAsRead::take()
{
    if (m_over)
        return false;
    std::optional<RowNews> news;
    // A failure from next() is kept for finish() and treated as the end of the news.
    try {
        news = m_news.next();
    } catch (...) {
        m_failure = std::current_exception();
    }
    if (!news) {
        // The adding thread is done: what was not published is had from the whole store.
        m_over = true;
        if (m_state != State::Ended)
            m_state = State::Stopped;
        return false;
    }
    switch (news->kind) {
    case RowNews::Kind::Declared:
        m_declared = news->area;
        m_state = State::Publishing;
        break;
    case RowNews::Kind::Published:
    case RowNews::Kind::Ended:
        // m_published bounds what row() searches.
        m_published = news->rows;
        if (news->rows > 0)
            m_lastPublished = news->lastRow;
        m_state = news->kind == RowNews::Kind::Ended ? State::Ended : State::Publishing;
        break;
    case RowNews::Kind::Stopped:
        if (m_state != State::Ended)
            m_state = State::Stopped;
        break;
    case RowNews::Kind::Reordered:
        m_reordered = true;
        break;
    }
    return true;
}

std::optional<UsedBounds> RowsAsRead::declared()
{
    while (m_state == State::Undeclared && take()) {
    }
    return m_declared.any ? std::optional(m_declared) : std::nullopt;
}

bool RowsAsRead::waitFor(int32_t row)
{
    // Rows are numbered from 1: m_lastPublished stays 0 until a row is published.
    while (m_state != State::Stopped && m_state != State::Ended &&
           !(m_state == State::Publishing && m_lastPublished >= row) && take()) {
    }
    // Ended answers true even for a row never added; row() then gives an empty cursor.
    return m_state == State::Ended || (m_state == State::Publishing && m_lastPublished >= row);
}

CellStore::RowCursor RowsAsRead::row(int32_t row) const
{
    const CellStore::RowEntry* begin = m_table.rows.get();
    const CellStore::RowEntry* end = begin + m_published;
    // The binary search relies on published rows being strictly ascending, which holds because
    // rows out of order stop publishing before they are written.
    const CellStore::RowEntry* found = std::lower_bound(
        begin, end, row, [](const CellStore::RowEntry& entry, int32_t number) { return entry.row < number; });
    if (found == end || found->row != row)
        return {};
    return {m_table.blocks.get(), *found};
}

std::exception_ptr RowsAsRead::finish()
{
    // The news ends only once the adding thread is done, so this waits for it.
    while (take()) {
    }
    m_finished = true;
    return m_failure;
}

} // namespace sw::excel::common
