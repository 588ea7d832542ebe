// The workbook and worksheet objects that openXlsWorkbook hands out.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/xls/detail/CellStore.h"
#include "convert/excel/xls/detail/Globals.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::xls::detail {

// What all sheets of one workbook share: the workbook stream and what its globals say.
struct WorkbookData {
    std::string path;
    std::vector<uint8_t> stream;
    Globals globals;
    const excel::TextRenderer* renderer = nullptr;
};

// A worksheet whose cells are read from the workbook stream on first use.
class XlsWorksheet final : public excel::Worksheet {
public:
    XlsWorksheet(WorkbookData& book, std::string name, uint32_t offset)
        : m_book(book), m_name(std::move(name)), m_offset(offset)
    {
    }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] excel::Range UsedRange() override;
    void Select() override {}
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;

private:
    void load() const;
    [[nodiscard]] excel::CellValue value(const StoredCell& cell) const;
    [[nodiscard]] std::string text(const StoredCell& cell) const;

    WorkbookData& m_book;
    std::string m_name;
    uint32_t m_offset;
    mutable std::unique_ptr<CellStore> m_cells; // null until read
};

class XlsWorkbook final : public excel::Workbook {
public:
    XlsWorkbook(std::unique_ptr<WorkbookData> data, std::string name);

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override { return m_worksheets; }
    [[nodiscard]] excel::Worksheet& ActiveSheet() override;

private:
    std::unique_ptr<WorkbookData> m_data;
    std::string m_name;
    std::vector<std::unique_ptr<excel::Worksheet>> m_sheets; // every sheet in tab order
    std::vector<excel::Worksheet*> m_worksheets;
};

// "\"PATH\" is not a workbook this program can read: REASON."
[[nodiscard]] std::string notReadableMessage(const std::string& path, const std::string& reason);

} // namespace sw::xls::detail
