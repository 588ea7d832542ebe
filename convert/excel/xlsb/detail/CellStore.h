// The cells of one worksheet, 16 bytes each: row, a word with column, kind and format code
// index, and an 8-byte value; kept in row and column order for lookups.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace sw::xlsb::detail {

enum class CellKind : uint8_t {
    Empty,        // a styled blank
    Number,       // payload: the bits of a double
    Bool,         // payload: 0 or 1
    SharedText,   // payload: id in the workbook's shared strings
    InlineText,   // payload: id in the sheet's own strings
    Error,        // payload: the BErr byte (MS-XLSB 2.5.97.2)
};

class StoredCell {
public:
    StoredCell(int32_t row, int32_t column, CellKind kind, uint32_t format, uint64_t payload)
        : m_row(static_cast<uint32_t>(row)),
          m_head(static_cast<uint32_t>(column - 1) | (static_cast<uint32_t>(kind) << 14) | (format << 17)),
          m_payload(payload)
    {
    }
    [[nodiscard]] int32_t row() const { return static_cast<int32_t>(m_row); }
    [[nodiscard]] int32_t column() const { return static_cast<int32_t>(m_head & 0x3fff) + 1; }
    [[nodiscard]] CellKind kind() const { return static_cast<CellKind>((m_head >> 14) & 0x7); }
    [[nodiscard]] uint32_t format() const { return m_head >> 17; } // index into NumberFormats
    [[nodiscard]] uint64_t payload() const { return m_payload; }
    [[nodiscard]] double number() const { return std::bit_cast<double>(m_payload); }

    // Row, then column.
    [[nodiscard]] bool before(const StoredCell& other) const
    {
        return m_row != other.m_row ? m_row < other.m_row : column() < other.column();
    }
    [[nodiscard]] bool samePlace(const StoredCell& other) const
    {
        return m_row == other.m_row && column() == other.column();
    }

private:
    uint32_t m_row;
    uint32_t m_head; // bits 0-13 column - 1, 14-16 kind, 17-31 format code index
    uint64_t m_payload;
};
static_assert(sizeof(StoredCell) == 16);

class CellStore {
public:
    // Rows 1..1048576, columns 1..16384, format below 2^15 (callers check). Of two cells in
    // one place the later wins.
    void add(const StoredCell& cell);
    // Puts the cells in order and drops overwritten ones; call once after the last add.
    void finish();

    // The cells of columns first..last of one row, in column order.
    [[nodiscard]] std::span<const StoredCell> row(int32_t row, int32_t firstColumn, int32_t lastColumn) const;
    [[nodiscard]] const StoredCell* find(int32_t row, int32_t column) const;
    [[nodiscard]] bool empty() const { return m_cells.empty(); }

    // The bounds of all stored cells; meaningful when not empty.
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;

private:
    std::vector<StoredCell> m_cells;
    bool m_inOrder = true;
};

} // namespace sw::xlsb::detail
