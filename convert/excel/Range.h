// A rectangle of cells on one worksheet, and the parsing of references such as
// "Sheet 2!$B$2:D5".
#pragma once

#include "convert/excel/Cell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::excel {

class Worksheet;
class RangeAxis;

// A value type: it refers to its worksheet, which must outlive it.
class Range {
public:
    // Throws ServerError when the corners lie outside the sheet or are out of order.
    Range(excel::Worksheet& sheet, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
          int32_t lastColumn);

    [[nodiscard]] int32_t Row() const { return m_firstRow; }
    [[nodiscard]] int32_t Column() const { return m_firstColumn; }
    [[nodiscard]] int32_t lastRow() const { return m_lastRow; }
    [[nodiscard]] int32_t lastColumn() const { return m_lastColumn; }
    [[nodiscard]] RangeAxis Rows() const;
    [[nodiscard]] RangeAxis Columns() const;
    [[nodiscard]] excel::Worksheet& Worksheet() const { return *m_sheet; }

    // The displayed text of the range's first cell.
    [[nodiscard]] std::string Text() const;
    // Value, number format and text of the range's first cell.
    [[nodiscard]] Cell cell() const;

    // "B2:D5", or "C3" for a single cell.
    [[nodiscard]] std::string address() const;

private:
    excel::Worksheet* m_sheet;
    int32_t m_firstRow;
    int32_t m_firstColumn;
    int32_t m_lastRow;
    int32_t m_lastColumn;
};

// The Rows or the Columns of a range: a count and 1-based items.
class RangeAxis {
public:
    enum class Kind { Rows, Columns };
    RangeAxis(Range range, Kind kind) : m_range(range), m_kind(kind) {}

    [[nodiscard]] int32_t count() const;
    // Item 1 is the range's first row (or column). Throws ServerError outside 1..count.
    [[nodiscard]] Range item(int32_t index) const;

private:
    Range m_range;
    Kind m_kind;
};

// A parsed reference: an optional sheet name and the corners of a rectangle.
struct Reference {
    std::optional<std::string> sheet;
    int32_t firstRow = 1;
    int32_t firstColumn = 1;
    int32_t lastRow = 1;
    int32_t lastColumn = 1;
};

// Parses "A1", "$B$2:D5", "d5:b2" (corners are put in order), "Sheet1!A1:B2" and
// "'Sales ''20'!A1". Throws ServerError naming the text when it is not a reference.
[[nodiscard]] Reference parseReference(std::string_view text);

// "A" for 1, "Z" for 26, "AA" for 27, "XFD" for 16384.
[[nodiscard]] std::string columnName(int32_t column);

} // namespace sw::excel
