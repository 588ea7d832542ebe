#include "convert/excel/csv/detail/TextSheet.h"

#include "convert/excel/Cell.h"

#include <algorithm>

namespace sw::csv::detail {

void FieldStore::field(std::string_view text)
{
    ++m_column;
    if (text.empty())
        return; // stored later only when a non-empty field follows it in the row
    if (m_column > excel::kMaxColumns)
        throw FileError("row " + std::to_string(m_row) + " has text in column " + std::to_string(m_column) +
                        ", past the last column a worksheet holds (" + std::to_string(excel::kMaxColumns) +
                        ")");
    if (m_row > excel::kMaxRows)
        throw FileError("it has text in row " + std::to_string(m_row) +
                        ", past the last row a worksheet holds (" + std::to_string(excel::kMaxRows) + ")");
    const uint64_t rowStart = m_storedFields == 0 ? m_text.size() : 0;
    if (m_storedFields == 0)
        m_rows.push_back({m_row, 0, m_ends.size(), rowStart});
    RowEntry& entry = m_rows.back();
    if (m_text.size() - entry.firstByte + text.size() > UINT32_MAX)
        throw FileError("row " + std::to_string(m_row) + " holds more than 4 GiB of text");
    const auto end = static_cast<uint32_t>(m_text.size() - entry.firstByte);
    // The empty fields before this one: each ends where the text so far ends.
    while (m_storedFields + 1 < static_cast<uint32_t>(m_column)) {
        m_ends.push_back(end);
        ++m_storedFields;
    }
    m_text.append(text);
    m_ends.push_back(static_cast<uint32_t>(m_text.size() - entry.firstByte));
    ++m_storedFields;
    entry.fields = m_storedFields;
    if (m_firstContent == 0)
        m_firstContent = static_cast<uint32_t>(m_column);
}

void FieldStore::endRow()
{
    if (m_storedFields > 0) {
        m_firstColumn = std::min(m_firstColumn, static_cast<int32_t>(m_firstContent));
        m_lastColumn = std::max(m_lastColumn, static_cast<int32_t>(m_storedFields));
    }
    // Rows past the sheet's end are refused only when they hold text; count no further.
    if (m_row <= excel::kMaxRows)
        ++m_row;
    m_column = 0;
    m_storedFields = 0;
    m_firstContent = 0;
}

void FieldStore::clear()
{
    *this = FieldStore();
}

const FieldStore::RowEntry* FieldStore::findRow(int32_t row) const
{
    const auto found =
        std::lower_bound(m_rows.begin(), m_rows.end(), row,
                         [](const RowEntry& entry, int32_t wanted) { return entry.row < wanted; });
    return found != m_rows.end() && found->row == row ? &*found : nullptr;
}

std::string_view FieldStore::fieldText(const RowEntry& entry, uint32_t index) const
{
    const uint64_t begin = index == 0 ? 0 : m_ends[entry.firstField + index - 1];
    const uint64_t end = m_ends[entry.firstField + index];
    return std::string_view(m_text).substr(entry.firstByte + begin, end - begin);
}

std::string_view FieldStore::text(int32_t row, int32_t column) const
{
    const RowEntry* entry = findRow(row);
    if (!entry || column < 1 || static_cast<uint32_t>(column) > entry->fields)
        return {};
    return fieldText(*entry, static_cast<uint32_t>(column - 1));
}

void FieldStore::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                          std::vector<std::string>& texts) const
{
    excel::common::clearRowTexts(texts, firstColumn, lastColumn);
    const RowEntry* entry = findRow(row);
    if (!entry)
        return;
    for (int32_t column = std::max(firstColumn, 1);
         column <= lastColumn && static_cast<uint32_t>(column) <= entry->fields; ++column)
        texts[static_cast<size_t>(column - firstColumn)] =
            fieldText(*entry, static_cast<uint32_t>(column - 1));
}

excel::Range TextWorksheet::UsedRange()
{
    return usedRange(m_fields->used());
}

excel::Cell TextWorksheet::cell(int32_t row, int32_t column) const
{
    excel::Cell result;
    const std::string_view text = m_fields->text(row, column);
    if (!text.empty()) {
        result.value = std::string(text);
        result.text = std::string(text);
    }
    return result;
}

std::string TextWorksheet::cellText(int32_t row, int32_t column) const
{
    return std::string(m_fields->text(row, column));
}

void TextWorksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                             std::vector<std::string>& texts) const
{
    m_fields->rowTexts(row, firstColumn, lastColumn, texts);
}

} // namespace sw::csv::detail
