#include "convert/excel/Range.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/Worksheet.h"

#include <algorithm>
#include <cctype>

namespace sw::excel {
namespace {

bool insideSheet(int32_t row, int32_t column)
{
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

// Reads an optional "$", then letters, an optional "$" and digits from `text` at `pos`.
// Returns false when the text there is not a cell address inside the sheet.
bool parseCell(std::string_view text, size_t& pos, int32_t& row, int32_t& column)
{
    auto skipDollar = [&] {
        if (pos < text.size() && text[pos] == '$')
            ++pos;
    };
    skipDollar();
    int64_t col = 0;
    size_t letters = 0;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])) && letters < 4) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(text[pos])) - 'A' + 1);
        ++pos;
        ++letters;
    }
    skipDollar();
    int64_t r = 0;
    size_t digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 8) {
        r = r * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (letters == 0 || digits == 0 ||
        !insideSheet(static_cast<int32_t>(std::min<int64_t>(r, kMaxRows + 1)),
                     static_cast<int32_t>(std::min<int64_t>(col, kMaxColumns + 1))))
        return false;
    row = static_cast<int32_t>(r);
    column = static_cast<int32_t>(col);
    return true;
}

// Splits off "Sheet!" or "'It''s'!" from the front; returns false on a malformed quote.
bool parseSheetPrefix(std::string_view text, size_t& pos, std::optional<std::string>& sheet)
{
    if (!text.empty() && text.front() == '\'') {
        std::string name;
        size_t i = 1;
        for (; i < text.size(); ++i) {
            if (text[i] != '\'') {
                name += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                name += '\'';
                ++i;
            } else {
                break;
            }
        }
        if (i + 1 >= text.size() || text[i + 1] != '!' || name.empty())
            return false;
        sheet = std::move(name);
        pos = i + 2;
        return true;
    }
    const size_t bang = text.rfind('!');
    if (bang != std::string_view::npos) {
        if (bang == 0)
            return false;
        sheet = std::string(text.substr(0, bang));
        pos = bang + 1;
    }
    return true;
}

} // namespace

Range::Range(excel::Worksheet& sheet, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
             int32_t lastColumn)
    : m_sheet(&sheet), m_firstRow(firstRow), m_firstColumn(firstColumn), m_lastRow(lastRow),
      m_lastColumn(lastColumn)
{
    if (!insideSheet(firstRow, firstColumn) || !insideSheet(lastRow, lastColumn) || lastRow < firstRow ||
        lastColumn < firstColumn)
        throw ServerError("Row " + std::to_string(firstRow) + ", column " + std::to_string(firstColumn) +
                          " to row " + std::to_string(lastRow) + ", column " + std::to_string(lastColumn) +
                          " is not a range of cells on a worksheet.");
}

RangeAxis Range::Rows() const
{
    return {*this, RangeAxis::Kind::Rows};
}
RangeAxis Range::Columns() const
{
    return {*this, RangeAxis::Kind::Columns};
}
std::string Range::Text() const
{
    return m_sheet->cellText(m_firstRow, m_firstColumn);
}
Cell Range::cell() const
{
    return m_sheet->cell(m_firstRow, m_firstColumn);
}

std::string Range::address() const
{
    std::string first = columnName(m_firstColumn) + std::to_string(m_firstRow);
    if (m_firstRow == m_lastRow && m_firstColumn == m_lastColumn)
        return first;
    return first + ":" + columnName(m_lastColumn) + std::to_string(m_lastRow);
}

int32_t RangeAxis::count() const
{
    return m_kind == Kind::Rows ? m_range.lastRow() - m_range.Row() + 1
                                : m_range.lastColumn() - m_range.Column() + 1;
}

Range RangeAxis::item(int32_t index) const
{
    if (index < 1 || index > count())
        throw ServerError("Item " + std::to_string(index) + " is outside the " + std::to_string(count()) +
                          (m_kind == Kind::Rows ? " rows" : " columns") + " of range " + m_range.address() +
                          ".");
    if (m_kind == Kind::Rows) {
        const int32_t row = m_range.Row() + index - 1;
        return {m_range.Worksheet(), row, m_range.Column(), row, m_range.lastColumn()};
    }
    const int32_t column = m_range.Column() + index - 1;
    return {m_range.Worksheet(), m_range.Row(), column, m_range.lastRow(), column};
}

Reference parseReference(std::string_view text)
{
    auto fail = [&]() -> ServerError {
        return ServerError("\"" + std::string(text) + "\" is not a reference to a block of cells.");
    };
    Reference ref;
    size_t pos = 0;
    if (!parseSheetPrefix(text, pos, ref.sheet))
        throw fail();
    if (!parseCell(text, pos, ref.firstRow, ref.firstColumn))
        throw fail();
    ref.lastRow = ref.firstRow;
    ref.lastColumn = ref.firstColumn;
    if (pos < text.size()) {
        if (text[pos] != ':')
            throw fail();
        ++pos;
        if (!parseCell(text, pos, ref.lastRow, ref.lastColumn) || pos != text.size())
            throw fail();
    }
    if (ref.lastRow < ref.firstRow)
        std::swap(ref.firstRow, ref.lastRow);
    if (ref.lastColumn < ref.firstColumn)
        std::swap(ref.firstColumn, ref.lastColumn);
    return ref;
}

std::string columnName(int32_t column)
{
    std::string name;
    for (int32_t n = column; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

} // namespace sw::excel
