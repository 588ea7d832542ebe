// The cells of one worksheet, packed: per cell one 32-bit word (column, kind, format code
// index) and 0, 1 or 2 words of value, in blocks that never move; per row an entry with its
// first word, and a dense index from row number to entry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sw::xlsx::detail {

enum class CellKind : uint8_t {
    Empty,    // a cell with a style or formula but no value
    Double,   // two value words: the bits of a double
    Bool,     // one word: 0 or 1
    Text,     // one word: string id
    Error,    // one word: string id of the error code
    Decimal0, // Decimal0 + s: one word, an int32 mantissa m for the value m / 10^s (s <= 9)
};

struct StoredCell {
    int32_t column = 0;
    uint32_t format = 0; // index into NumberFormats
    CellKind kind = CellKind::Empty;
    uint64_t payload = 0; // by kind: double bits, 0/1, string id, or mantissa as uint32
};

[[nodiscard]] double cellNumber(const StoredCell& cell); // for Double and Decimal kinds

class CellStore {
public:
    // Appends one row. Cells may come in any column order; of two cells in one column the
    // later wins. A row number seen before is merged into the earlier row at finish().
    void addRow(int32_t row, std::vector<StoredCell>& cells);
    // Builds the row index; call once after the last addRow.
    void finish();

    // Walks the cells of one row in column order: next() fills `cell` until it returns false.
    class RowCursor {
    public:
        bool next(StoredCell& cell);

    private:
        friend class CellStore;
        const CellStore* m_store = nullptr;
        uint64_t m_at = 0;
        uint32_t m_left = 0;
    };
    [[nodiscard]] RowCursor row(int32_t row) const;
    [[nodiscard]] std::optional<StoredCell> find(int32_t row, int32_t column) const;

private:
    static constexpr unsigned kBlockBits = 18; // 1 MiB blocks of words
    static constexpr uint64_t kBlockWords = uint64_t{1} << kBlockBits;

    struct RowEntry {
        uint64_t first; // word index
        int32_t row;
        uint32_t cells;
    };

    void push(uint32_t word);
    [[nodiscard]] uint32_t word(uint64_t at) const
    {
        return m_blocks[at >> kBlockBits][at & (kBlockWords - 1)];
    }
    void mergeRepeatedRows();

    std::vector<std::unique_ptr<uint32_t[]>> m_blocks;
    uint64_t m_size = 0;
    std::vector<RowEntry> m_rows;
    bool m_rowsInOrder = true;
    int32_t m_firstRow = 0;
    std::vector<uint32_t> m_rowIndex; // row - m_firstRow -> m_rows index, or kNoRow
    static constexpr uint32_t kNoRow = UINT32_MAX;
};

} // namespace sw::xlsx::detail
