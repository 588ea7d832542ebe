// The worksheet and workbook of a text file: fields packed into one UTF-8 buffer, with a
// 32-bit end offset per stored field and an entry per row that has content.
#pragma once

#include "convert/excel/Workbook.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/csv/detail/FieldParser.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sw::csv::detail {

// A fault of the file's content; the reader turns it into
// "\"PATH\" is not a workbook this program can read: <what()>."
using excel::common::FileError;

// The fields of one sheet. Empty fields at the end of a row and rows without content are
// not stored; empty fields between others cost one offset each.
class FieldStore final : public FieldSink {
public:
    void field(std::string_view text) override;
    void endRow() override;
    // Forgets everything, to read the file again from the start.
    void clear();
    void reserveText(size_t bytes) { m_text.reserve(bytes); }

    // The text of the field at (row, column), both 1-based; empty where none is stored.
    [[nodiscard]] std::string_view text(int32_t row, int32_t column) const;
    // Fills `texts` with columns first..last of one row.
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const;

    // The rectangle of non-empty fields; `any` is false when every field is empty.
    [[nodiscard]] excel::common::UsedBounds used() const
    {
        if (m_rows.empty())
            return {};
        return {true, m_rows.front().row, m_firstColumn, m_rows.back().row, m_lastColumn};
    }

private:
    struct RowEntry {
        int32_t row;
        uint32_t fields;     // stored fields, from column 1
        uint64_t firstField; // index into m_ends
        uint64_t firstByte;  // offset into m_text where the row's text starts
    };
    [[nodiscard]] const RowEntry* findRow(int32_t row) const;
    [[nodiscard]] std::string_view fieldText(const RowEntry& entry, uint32_t index) const;

    std::string m_text;
    std::vector<uint32_t> m_ends; // per stored field: end of its text, from the row's firstByte
    std::vector<RowEntry> m_rows;
    int32_t m_row = 1;           // the row being read
    int32_t m_column = 0;        // fields read in the current row
    uint32_t m_storedFields = 0; // fields stored for the current row
    uint32_t m_firstContent = 0; // column of its first non-empty field, 0 while none
    int32_t m_firstColumn = INT32_MAX;
    int32_t m_lastColumn = 0;
};

class TextWorksheet final : public excel::common::SheetBase {
public:
    TextWorksheet(std::string name, std::unique_ptr<FieldStore> fields)
        : SheetBase(std::move(name)), m_fields(std::move(fields))
    {
    }

    [[nodiscard]] excel::Range UsedRange() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;

private:
    std::unique_ptr<FieldStore> m_fields;
};

// A workbook of one worksheet.
class TextWorkbook final : public excel::common::TabbedWorkbook {
public:
    TextWorkbook(std::string name, std::unique_ptr<TextWorksheet> sheet) : TabbedWorkbook(std::move(name))
    {
        addSheet(std::move(sheet));
    }
    [[nodiscard]] bool cellsAreSpelledTexts() const override { return true; }
};

} // namespace sw::csv::detail
