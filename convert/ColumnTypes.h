// The type of each column of a table, decided from every cell below the header by what the
// cell stores and its number format, never by its displayed text alone; and each cell's value
// written for its column's type.
#pragma once

#include "convert/CellValues.h"
#include "convert/sql/Dialect.h"

#include <optional>
#include <string>
#include <string_view>

namespace sw::convert {

// Collects the cells of one column. A column is never narrowed by sampling: one cell anywhere
// that fits no type but text, or a mix of kinds, keeps it text.
//
//   ColumnInference zips;
//   zips.add(zipCell, traits, dates);        // 2134 shown "02134": leading zeros
//   zips.type(dialect).kind == sql::ColumnType::Kind::Text
class ColumnInference {
public:
    // One cell that is not NULL and not empty.
    void add(const excel::Cell& cell, excel::FormatTraits traits, excel::DateSystem dates);
    // One text of a text file (see spelledValue), not empty.
    void addSpelled(std::string_view text);

    // Text when nothing but text fits or no cell was given; BIGINT for whole numbers within 2^53
    // shown without leading zeros and without decimals; DECIMAL(p,s) for other numbers, its scale
    // the places the formats show or the data needs (whichever is more), its precision at least
    // 18 digits (unbounded where the dialect has such a type, a floating type where the dialect's
    // DECIMAL is too narrow);
    // BOOLEAN; DATE for days, TIMESTAMP when a time of day is stored too; TIME for times of day
    // under a day.
    [[nodiscard]] sql::ColumnType type(const sql::Dialect& dialect) const;
    // True once a cell made the column text: no later cell can change that.
    [[nodiscard]] bool isText() const { return (m_seen & Text) != 0; }

private:
    enum Seen : unsigned {
        Text = 1,
        Integer = 2,
        Decimal = 4,
        Boolean = 8,
        Date = 16,
        Timestamp = 32,
        Time = 64
    };
    [[nodiscard]] static Seen classify(const excel::Cell& cell, excel::FormatTraits traits,
                                       excel::DateSystem dates);

    unsigned m_seen = 0;
    int m_integerDigits = 0;
    int m_fractionDigits = 0;
    int m_formatDecimals = 0; // the most places the numbers' formats show
};

// What the text of a text file's cell spells, where that is unambiguous and loses nothing:
// a whole number ("-42", no leading zeros, no sign "+", no thousands separators), a decimal
// ("3.10": digits on both sides of the point), a boolean ("true", "FALSE"), a date
// ("2024-01-31" or "2024/01/31"), a date and time ("2024-01-31 13:05", "2024-01-31T13:05:00.25")
// or a time of day ("13:05", "13:05:00.250"); at most milliseconds. Nullopt for any other text.
struct SpelledValue {
    sql::ColumnType::Kind kind = sql::ColumnType::Kind::Text;
    int integerDigits = 0; // of a number
    int fractionDigits = 0;
};
[[nodiscard]] std::optional<SpelledValue> spelledValue(std::string_view text);

// The canonical text of a text file's cell in a column of `kind`, which ColumnInference chose
// from it with addSpelled: a whole number in a decimal column as it is, a date in a timestamp
// column at midnight.
void typedSpelledValue(std::string_view text, sql::ColumnType::Kind kind, std::string& out);

// The type a --type option names: text, integer, bigint, decimal(P,S), numeric(P,S), float,
// double, boolean, date, timestamp, datetime, time (ASCII case ignored); nullopt otherwise.
[[nodiscard]] std::optional<sql::ColumnType> columnTypeFromName(std::string_view name);

// Whether a non-empty cell can be written in a column of `kind` without losing anything: a
// whole number for integers, a number for decimals and floats, a boolean, a real day for dates
// (without a time of day) and timestamps, a time under a day; a text file's text as
// spelledValue reads it. Text takes anything.
[[nodiscard]] bool fitsType(const excel::Cell& cell, sql::ColumnType::Kind kind, excel::DateSystem dates,
                            bool spelled);

// The canonical text (see sql::ColumnType) of a non-empty cell in a column of a type that
// ColumnInference chose from it: its stored value, times to the millisecond whatever its format shows, in
// place of what `out` held (its capacity kept: a table's values are made into the same strings line after
// line).
void typedValue(const excel::Cell& cell, sql::ColumnType::Kind kind, excel::DateSystem dates,
                std::string& out);

} // namespace sw::convert
