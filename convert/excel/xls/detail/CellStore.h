// The cells of one worksheet, 16 bytes each: position, XF index, kind and an 8-byte value,
// sorted by row and column once the sheet is read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sw::xls::detail {

enum class CellKind : uint8_t {
    Empty,  // a styled blank, or a formula whose result is unknown
    Number, // payload: the bits of a double
    Bool,   // payload: 0 or 1
    Text,   // payload: string id in the workbook's StringPool
    Error,  // payload: the BIFF error byte (MS-XLS 2.5.10 BErr)
};

struct StoredCell {
    StoredCell() = default;
    StoredCell(int32_t row, int32_t column, uint16_t xf, CellKind kind, uint64_t payload = 0)
        : position((static_cast<uint32_t>(row - 1) << 14) | static_cast<uint32_t>(column - 1)), xf(xf),
          kind(kind), payload(payload)
    {
    }
    [[nodiscard]] int32_t row() const { return static_cast<int32_t>(position >> 14) + 1; }
    [[nodiscard]] int32_t column() const { return static_cast<int32_t>(position & 0x3fff) + 1; }

    uint32_t position = 0; // (row - 1) << 14 | (column - 1): sorts by row, then column
    uint16_t xf = 0;
    CellKind kind = CellKind::Empty;
    uint64_t payload = 0;
};
static_assert(sizeof(StoredCell) == 16);

class CellStore {
public:
    // Rows 1..65536, columns 1..16384. Of two cells at one position the later wins.
    void add(const StoredCell& cell);
    // Sorts the cells and drops overwritten ones; call once after the last add.
    void finish();

    // The cells of one row in column order.
    [[nodiscard]] std::span<const StoredCell> row(int32_t row) const;
    [[nodiscard]] const StoredCell* find(int32_t row, int32_t column) const;
    [[nodiscard]] bool empty() const { return m_cells.empty(); }

    // The bounds of all stored cells; meaningful when not empty.
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;

private:
    std::vector<StoredCell> m_cells;
};

} // namespace sw::xls::detail
