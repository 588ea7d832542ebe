// The cells of one worksheet as every reader stores them, packed: per cell one 32-bit word
// (column, kind, format code index) and 0, 1 or 2 words of value, in blocks that never move;
// per row an entry with its first word, and a dense index from row number to entry.
#pragma once

#include "convert/Pipeline.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace sw::excel::common {

enum class CellKind : uint8_t {
    Empty,      // a cell with a style or formula but no value
    Number,     // two value words: the bits of a double
    Bool,       // one word: 0 or 1
    SharedText, // one word: id in the workbook's strings
    SheetText,  // one word: id in the sheet's own strings
    Error,      // one word: an error code, see errorText()
    Decimal0,   // Decimal0 + s: one word, an int32 mantissa m for the value m / 10^s (s <= 9)
};
inline constexpr int kMaxDecimalScale = 9;

struct StoredCell {
    int32_t column = 0;
    uint32_t format = 0; // index into the workbook's NumberFormats
    CellKind kind = CellKind::Empty;
    uint64_t payload = 0; // by kind: double bits, 0/1, string id, error code, or mantissa as uint32

    [[nodiscard]] static StoredCell number(int32_t column, uint32_t format, double value);
};

// The value of a Number or Decimal cell.
[[nodiscard]] double cellNumber(const StoredCell& cell);

// The used bounds of a sheet; `any` is false for a sheet without cells.
struct UsedBounds {
    bool any = false;
    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    int32_t lastRow = 0;
    int32_t lastColumn = 0;

    void include(int32_t row, int32_t column);
};

class RowFeed;

class CellStore {
public:
    // Where a row's cells are: `cells` cells from word `first` on.
    struct RowEntry {
        uint64_t first;
        int32_t row;
        uint32_t cells;
    };

    // Publishes the rows to `feed` as they are added, for readers on other threads; call before
    // the first add. The feed must outlive the adding.
    void publishTo(RowFeed* feed) { m_feed = feed; }
    // The area the sheet declares it uses, when it declares one before its rows; a feed needs
    // it to publish.
    void declareBounds(const UsedBounds& declared);

    // Appends one row. Cells may come in any column order; of two cells in one column the
    // later wins. A row number seen before is merged into the earlier row at finish().
    void addRow(int32_t row, std::vector<StoredCell>& cells);
    // Adds one cell. Cells of one row that come together are stored as one row; readers
    // whose records give cells one at a time use this.
    void add(int32_t row, const StoredCell& cell);
    // Builds the row index; call once after the last add.
    void finish();

    // The bounds of every stored cell.
    [[nodiscard]] const UsedBounds& bounds() const { return m_bounds; }

    // Walks the cells of one row in column order: next() fills `cell` until it returns false.
    class RowCursor {
    public:
        RowCursor() = default;
        RowCursor(const uint32_t* const* blocks, const RowEntry& entry)
            : m_blocks(blocks), m_at(entry.first), m_left(entry.cells)
        {
        }
        bool next(StoredCell& cell);

    private:
        [[nodiscard]] uint32_t word(uint64_t at) const
        {
            return m_blocks[at >> kBlockBits][at & (kBlockWords - 1)];
        }

        const uint32_t* const* m_blocks = nullptr;
        uint64_t m_at = 0;
        uint32_t m_left = 0;
    };
    [[nodiscard]] RowCursor row(int32_t row) const;
    [[nodiscard]] std::optional<StoredCell> find(int32_t row, int32_t column) const;

    static constexpr unsigned kBlockBits = 18; // 1 MiB blocks of words
    static constexpr uint64_t kBlockWords = uint64_t{1} << kBlockBits;
    // The most words one cell takes.
    static constexpr uint64_t kMaxWordsPerCell = 3;

private:
    void flushPending();
    void push(uint32_t word);
    void mergeRepeatedRows();

    std::vector<std::unique_ptr<uint32_t[]>> m_blocks;
    std::vector<const uint32_t*> m_blockStarts; // the blocks' words, as cursors read them
    uint64_t m_size = 0;
    std::vector<RowEntry> m_rows;
    bool m_rowsInOrder = true;
    int32_t m_firstRow = 0;
    std::vector<uint32_t> m_rowIndex; // row - m_firstRow -> m_rows index, or kNoRow
    static constexpr uint32_t kNoRow = UINT32_MAX;
    UsedBounds m_bounds;
    int32_t m_pendingRow = 0; // the row add() collects in m_pending
    std::vector<StoredCell> m_pending;
    RowFeed* m_feed = nullptr;
};

// The rows of a CellStore being filled on one thread, for a walk on another. Once the store
// knows the area its sheet declares, each row added is published (in batches), and the walk may
// read every published row while later ones are still being added: the store's words never
// move, and a RowTable keeps its own table of them, sized for the declared area. Publishing
// stops early for rows out of order (which finish() merges: rows read before may not hold), for
// more rows or words than the declared area makes room for, and for a sheet that declares no
// area; the walk then waits for the whole store.
//
// The adding thread's RowFeed tells the walk's RowsAsRead what it published through a
// pipeline of RowNews; the table itself is written by the adding side only past the rows it
// has told of, and read by the walk only up to them.

// The published rows: room for every row and block of the declared area, made before the area
// is told.
struct RowTable {
    std::unique_ptr<const uint32_t*[]> blocks;
    std::unique_ptr<CellStore::RowEntry[]> rows;
};

// What the adding side tells the walk, in order.
struct RowNews {
    enum class Kind : uint8_t {
        Declared,  // the area, before any row: publishing starts
        Published, // `rows` rows are published, the last of them row `lastRow`
        Ended,     // the same, and every row was added
        Stopped,   // no more rows are published: the walk waits for the whole store
        Reordered, // a row came out of order: rows served before may not hold
    };
    Kind kind = Kind::Stopped;
    size_t rows = 0;
    int32_t lastRow = 0;
    UsedBounds area; // Declared
};
using RowNewsPipeline = convert::Pipeline<RowNews>;

// The adding side, made by and used on the thread that fills the store; the CellStore calls
// it as rows come.
class RowFeed {
public:
    // Thrown into the adding thread once the walk stops the pipeline, to end the read early.
    struct Cancelled {};

    RowFeed(RowNewsPipeline::Feed& news, RowTable& table) : m_news(news), m_table(table) {}
    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;

    void declare(const UsedBounds& area);
    void blockAdded(size_t index, const uint32_t* words);
    // A row added; not `inOrder` when its number is not above the row before.
    void rowAdded(const CellStore::RowEntry& entry, bool inOrder);
    // No more rows are published: they are not as declared.
    void stop();
    // Every row was added.
    void end();

private:
    enum class State : uint8_t { Undeclared, Publishing, Ended, Stopped };
    // Rows published at once: the walk waits for a batch, not a row.
    static constexpr size_t kBatchRows = 1024;

    void tell(RowNews::Kind kind);

    RowNewsPipeline::Feed& m_news;
    RowTable& m_table;
    State m_state = State::Undeclared; // as last told
    size_t m_blockCapacity = 0;
    size_t m_rowCapacity = 0;
    size_t m_added = 0;       // rows written to the table
    size_t m_seen = 0;        // rows added to the store
    bool m_open = false;      // rows are published
    bool m_stopped = false;   // stop() was called
    bool m_toldOrder = false; // Reordered was told
};

// The walk's side: what the adding side published, as far as it was told. One thread at a time
// uses it: the walk's, then the one that waits for the whole store.
class RowsAsRead {
public:
    RowsAsRead(RowNewsPipeline& news, const RowTable& table) : m_news(news), m_table(table) {}
    RowsAsRead(const RowsAsRead&) = delete;
    RowsAsRead& operator=(const RowsAsRead&) = delete;

    // The area the store was told before its first row; none when publishing stopped before it
    // started.
    [[nodiscard]] std::optional<UsedBounds> declared();
    // Waits until row `row` may be read through row(): a later row was published, or the store
    // ended. False when the row cannot be had from here (publishing stopped early).
    [[nodiscard]] bool waitFor(int32_t row);
    // The cells of a published row; none stored for a row the store skipped.
    [[nodiscard]] CellStore::RowCursor row(int32_t row) const;
    // Takes the news until the adding thread is done, and gives what it threw, if anything.
    [[nodiscard]] std::exception_ptr finish();
    // Whether finish() was called: the store is whole.
    [[nodiscard]] bool finished() const { return m_finished; }
    // After finish(): false when a row came out of order, as finish() merges or moves it, so a
    // row read earlier (or a row missing then) may not be the row the store holds in the end.
    [[nodiscard]] bool servedRowsHold() const { return !m_reordered; }

private:
    enum class State : uint8_t { Undeclared, Publishing, Ended, Stopped };

    // Takes the next news; false once there is none.
    bool take();

    RowNewsPipeline& m_news;
    const RowTable& m_table;
    State m_state = State::Undeclared;
    UsedBounds m_declared;
    size_t m_published = 0;
    int32_t m_lastPublished = 0; // the row number of the last published row
    bool m_reordered = false;
    bool m_finished = false;
    bool m_over = false; // no more news come
    std::exception_ptr m_failure;
};

} // namespace sw::excel::common
