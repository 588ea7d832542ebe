#include "convert/excel/ods/detail/OdsWorkbook.h"

#include "convert/excel/ServerError.h"

#include <algorithm>

namespace sw::ods::detail {

excel::Range OdsWorksheet::UsedRange()
{
    const UsedBounds& used = m_cells.used();
    if (!used.any)
        return Cells(1, 1);
    return {*this, used.firstRow, used.firstColumn, used.lastRow, used.lastColumn};
}

excel::Cell OdsWorksheet::cell(int32_t row, int32_t column) const
{
    const StoredCell* stored = m_cells.find(row, column);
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
    result.text = std::string(m_texts.get(stored->text));
    return result;
}

std::string OdsWorksheet::cellText(int32_t row, int32_t column) const
{
    const StoredCell* stored = m_cells.find(row, column);
    return stored ? std::string(m_texts.get(stored->text)) : std::string();
}

void OdsWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                            std::vector<std::string>& texts) const
{
    texts.resize(lastColumn >= firstColumn ? static_cast<size_t>(lastColumn - firstColumn) + 1 : 0);
    for (std::string& text : texts)
        text.clear();
    CellRuns::RowCursor cursor = m_cells.row(row);
    int32_t column = 0;
    int32_t count = 0;
    const StoredCell* stored = nullptr;
    while (cursor.next(column, count, stored)) {
        if (column > lastColumn)
            break;
        const std::string_view text = m_texts.get(stored->text);
        const int32_t from = std::max(column, firstColumn);
        const int32_t to = std::min(column + count - 1, lastColumn);
        for (int32_t at = from; at <= to; ++at)
            texts[static_cast<size_t>(at - firstColumn)] = text;
    }
}

std::vector<excel::Worksheet*> OdsWorkbook::Worksheets()
{
    std::vector<excel::Worksheet*> sheets;
    for (const auto& sheet : m_sheets)
        sheets.push_back(sheet.get());
    return sheets;
}

excel::Worksheet& OdsWorkbook::ActiveSheet()
{
    if (m_sheets.empty())
        throw excel::ServerError("Workbook \"" + m_name + "\" has no sheets.");
    return *m_sheets[m_active];
}

void OdsWorkbook::addWorksheet(std::string name, CellRuns cells)
{
    m_sheets.push_back(std::make_unique<OdsWorksheet>(*m_texts, std::move(name), std::move(cells)));
}

void OdsWorkbook::setActiveTable(const std::string& name)
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i]->name() == name) {
            m_active = i;
            return;
        }
    }
}

} // namespace sw::ods::detail
