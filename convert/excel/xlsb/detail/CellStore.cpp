#include "convert/excel/xlsb/detail/CellStore.h"

#include <algorithm>

namespace sw::xlsb::detail {

void CellStore::add(const StoredCell& cell)
{
    if (!m_cells.empty() && !m_cells.back().before(cell))
        m_inOrder = false;
    m_cells.push_back(cell);
}

void CellStore::finish()
{
    if (!m_inOrder) {
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const StoredCell& a, const StoredCell& b) { return a.before(b); });
        // Of equal places keep the last, which the stable sort left last.
        std::vector<StoredCell> kept;
        kept.reserve(m_cells.size());
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (i + 1 < m_cells.size() && m_cells[i + 1].samePlace(m_cells[i]))
                continue;
            kept.push_back(m_cells[i]);
        }
        m_cells = std::move(kept);
        m_inOrder = true;
    }
    m_cells.shrink_to_fit();
    if (m_cells.empty())
        return;
    firstRow = m_cells.front().row();
    lastRow = m_cells.back().row();
    firstColumn = lastColumn = m_cells.front().column();
    for (const StoredCell& cell : m_cells) {
        firstColumn = std::min(firstColumn, cell.column());
        lastColumn = std::max(lastColumn, cell.column());
    }
}

std::span<const StoredCell> CellStore::row(int32_t row, int32_t firstColumn, int32_t lastColumn) const
{
    const StoredCell low(row, firstColumn, CellKind::Empty, 0, 0);
    const StoredCell high(row, lastColumn, CellKind::Empty, 0, 0);
    const auto begin = std::lower_bound(m_cells.begin(), m_cells.end(), low,
                                        [](const StoredCell& a, const StoredCell& b) { return a.before(b); });
    const auto end = std::upper_bound(begin, m_cells.end(), high,
                                      [](const StoredCell& a, const StoredCell& b) { return a.before(b); });
    return {begin, end};
}

const StoredCell* CellStore::find(int32_t row, int32_t column) const
{
    const auto cells = this->row(row, column, column);
    return cells.empty() ? nullptr : &cells.front();
}

} // namespace sw::xlsb::detail
