// The rows of the benchmark workbook, the same in every format: the values that
// bench/xlsx/MakeWorkbook.cpp writes as .xlsx and bench/formats in the other formats, and the
// texts a spreadsheet shows for them under that workbook's number formats.
#pragma once

#include <cstdint>
#include <string>

namespace sw::bench {

inline constexpr int kColumns = 12;
inline constexpr int kCategories = 500;  // column F: few distinct labels
inline constexpr int kCustomers = 50000; // column G: many distinct names

// Column titles of the header row, A to L.
extern const char* const kTitles[kColumns];

// The number formats of the columns, as Excel format codes; "General" where the cell has none.
extern const char* const kFormatCodes[kColumns];

// One data row. Numbers are kept as the integers they were drawn from where the format shows
// them exactly (cents, basis points, seconds), so every writer can print them without rounding.
struct BenchRow {
    int64_t id = 0;         // A, General: 1, 2, 3, ...
    int64_t priceCents = 0; // B, #,##0.00
    int32_t date = 0;       // C, m/d/yyyy: a day serial of the 1900 date system
    int32_t stampDay = 0;   // D, yyyy-mm-dd hh:mm:ss: serial 40000 + stampDay + stampSecond / 86400
    int32_t stampSecond = 0;
    int32_t rateBasis = 0;    // E, 0.00%: rate = rateBasis / 10000
    int32_t category = 0;     // F, shared text "Category N & sons"
    int32_t customer = 0;     // G, shared text "Customer N"
    bool active = false;      // H, boolean
    double reading = 0;       // J, General, full precision
    int32_t count = 0;        // K, 0
    int64_t balanceCents = 0; // L, currency with a red negative section

    [[nodiscard]] double price() const { return static_cast<double>(priceCents) / 100; }
    [[nodiscard]] double stamp() const { return 40000 + stampDay + static_cast<double>(stampSecond) / 86400; }
    [[nodiscard]] double rate() const { return static_cast<double>(rateBasis) / 10000; }
    // I: the formula B*E, whose cached value every format stores.
    [[nodiscard]] double amount() const { return price() * rate(); }
    [[nodiscard]] double balance() const { return static_cast<double>(balanceCents) / 100; }
};

// The data rows in order, from the generator's fixed seed.
class RowSource {
public:
    BenchRow next();

private:
    uint64_t nextBits();
    int below(int n) { return static_cast<int>(nextBits() % static_cast<uint64_t>(n)); }

    uint64_t m_state = 0x9e3779b97f4a7c15ull; // xorshift64*, as bench/xlsx
    int64_t m_id = 1;
};

// Shared texts: category i is "Category i & sons", customer i "Customer (i * 7919 mod 1000003)".
[[nodiscard]] std::string categoryText(int category);
[[nodiscard]] std::string customerText(int customer);

// Texts as the columns' formats show them.
void appendInteger(std::string& out, int64_t value);
// The shortest text that reads back as `value`, as XML workbooks store numbers.
void appendNumber(std::string& out, double value);
// What a General cell of standard width shows: the value rounded to fit 11 characters
// (15046.78957, -63.2612846). Meant for this data: magnitudes from 1e-9 to below 1e10.
void appendGeneral(std::string& out, double value);
void appendGrouped(std::string& out, int64_t cents);  // #,##0.00: 1,234.50
void appendDate(std::string& out, int32_t serial);    // m/d/yyyy: 5/12/2003
void appendIsoDate(std::string& out, int32_t serial); // yyyy-mm-dd: 2003-05-12
void appendTime(std::string& out, int32_t second);    // hh:mm:ss: 13:04:05
void appendPercent(std::string& out, int32_t basis);  // 0.00%: 12.34%
void appendCurrency(std::string& out, int64_t cents); // $1,234.50 or -$1,234.50

} // namespace sw::bench
