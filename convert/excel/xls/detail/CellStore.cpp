#include "convert/excel/xls/detail/CellStore.h"

#include <algorithm>

namespace sw::xls::detail {
namespace {

bool before(const StoredCell& a, const StoredCell& b)
{
    return a.position < b.position;
}

} // namespace

void CellStore::add(const StoredCell& cell)
{
    const int32_t row = cell.row();
    const int32_t column = cell.column();
    if (m_cells.empty()) {
        firstRow = lastRow = row;
        firstColumn = lastColumn = column;
    } else {
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
    }
    m_cells.push_back(cell);
}

void CellStore::finish()
{
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
        std::stable_sort(m_cells.begin(), m_cells.end(), before);
    // Keep the last of equal positions.
    size_t write = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (i + 1 < m_cells.size() && m_cells[i + 1].position == m_cells[i].position)
            continue;
        m_cells[write++] = m_cells[i];
    }
    m_cells.resize(write);
    m_cells.shrink_to_fit();
}

std::span<const StoredCell> CellStore::row(int32_t rowNumber) const
{
    if (rowNumber < 1 || rowNumber > 65536)
        return {};
    const uint32_t start = static_cast<uint32_t>(rowNumber - 1) << 14;
    const auto byPosition = [](const StoredCell& cell, uint32_t p) { return cell.position < p; };
    const auto first = std::lower_bound(m_cells.begin(), m_cells.end(), start, byPosition);
    const auto last = std::lower_bound(first, m_cells.end(), start + (1u << 14), byPosition);
    return {first, last};
}

const StoredCell* CellStore::find(int32_t rowNumber, int32_t column) const
{
    for (const StoredCell& cell : row(rowNumber)) {
        if (cell.column() == column)
            return &cell;
    }
    return nullptr;
}

} // namespace sw::xls::detail
