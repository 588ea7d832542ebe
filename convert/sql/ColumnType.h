// The type of a column as a script declares it, and the canonical text of its values.
#pragma once

namespace sw::sql {

// Text: any text, written as a string literal. The others take the canonical texts below and
// are written in the dialect's own literal form:
//   Integer, BigInt: "-42"        Decimal: "1234.5" (no exponent)    Float: "1.5e+300"
//   Boolean: "1" or "0"           Date: "2024-01-31"
//   Timestamp: "2024-01-31 13:05:00" or "2024-01-31 13:05:00.250"    Time: "13:05:00[.250]"
struct ColumnType {
    enum class Kind { Text, Integer, BigInt, Decimal, Float, Boolean, Date, Timestamp, Time };
    Kind kind = Kind::Text;
    int precision = 0; // Decimal: digits in all; 0: any (PostgreSQL's NUMERIC)
    int scale = 0;     // Decimal: digits after the point

    bool operator==(const ColumnType&) const = default;
};

} // namespace sw::sql
