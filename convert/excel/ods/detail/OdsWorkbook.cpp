#include "convert/excel/ods/detail/OdsWorkbook.h"

#include <algorithm>

namespace sw::ods::detail {

excel::Range OdsWorksheet::UsedRange()
{
    return usedRange(m_cells.used());
}

excel::Cell OdsWorksheet::cell(int32_t row, int32_t column) const
{
    const std::optional<StoredCell> stored = m_cells.find(row, column);
    if (!stored)
        return {};
    excel::Cell result;
    switch (stored->kind) {
    case CellKind::Number:
        result.value = stored->number;
        break;
    case CellKind::Bool:
        result.value = stored->number != 0;
        break;
    case CellKind::Text:
        result.value = std::string(m_texts.get(stored->value));
        break;
    case CellKind::Error:
        result.value = excel::ErrorCode{std::string(m_texts.get(stored->value))};
        break;
    }
    result.numberFormat = m_formats.code(*stored);
    m_formats.text(*stored, m_texts, result.text);
    return result;
}

std::string OdsWorksheet::cellText(int32_t row, int32_t column) const
{
    const std::optional<StoredCell> stored = m_cells.find(row, column);
    std::string text;
    if (stored)
        m_formats.text(*stored, m_texts, text);
    return text;
}

void OdsWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                            std::vector<std::string>& texts) const
{
    excel::common::clearRowTexts(texts, firstColumn, lastColumn);
    CellRuns::RowCursor cursor = m_cells.row(row);
    int32_t column = 0;
    int32_t count = 0;
    StoredCell stored;
    std::string text;
    while (cursor.next(column, count, stored)) {
        if (column > lastColumn)
            break;
        if (column + count - 1 < firstColumn)
            continue;
        m_formats.text(stored, m_texts, text); // once per run
        const int32_t from = std::max(column, firstColumn);
        const int32_t to = std::min(column + count - 1, lastColumn);
        for (int32_t at = from; at <= to; ++at)
            texts[static_cast<size_t>(at - firstColumn)] = text;
    }
}

bool OdsWorksheet::prepareRowTextsForThreads()
{
    // After this, rowTexts only reads the cells, the texts and the prepared formats, and the
    // renderer keeps nothing of a call.
    m_formats.prepareAll();
    return true;
}

void OdsWorkbook::addWorksheet(std::string name, CellRuns cells, std::vector<excel::CellArea> merged)
{
    addSheet(std::make_unique<OdsWorksheet>(*m_texts, *m_formats, std::move(name), std::move(cells),
                                            std::move(merged)));
}

void OdsWorkbook::setActiveTable(const std::string& name)
{
    for (size_t i = 0; i < sheetCount(); ++i) {
        if (sheetAt(i).name() == name) {
            setActiveTab(i);
            return;
        }
    }
}

} // namespace sw::ods::detail
