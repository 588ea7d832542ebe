// The workbook and worksheet objects that openXlsWorkbook hands out.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/common/TabbedWorkbook.h"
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

    // The renderer's compiled form of the number format of XF `xf`.
    [[nodiscard]] const excel::FormatHandle& format(uint16_t xf)
    {
        return globals.formats.compiled(globals.formats.codeOfStyle(xf), *renderer);
    }
};

// A worksheet whose cells are read from the workbook stream on first use.
class XlsWorksheet final : public excel::common::SheetBase {
public:
    XlsWorksheet(WorkbookData& book, std::string name, uint32_t offset)
        : SheetBase(std::move(name)), m_book(book), m_offset(offset)
    {
    }

    [[nodiscard]] excel::Range UsedRange() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;

private:
    void load() const;
    [[nodiscard]] excel::CellValue value(const StoredCell& cell) const;
    void renderCell(const StoredCell& cell, std::string& out) const;

    WorkbookData& m_book;
    uint32_t m_offset;
    mutable std::unique_ptr<CellStore> m_cells; // null until read
};

// Lists the sheets of the workbook globals: worksheets, and chart, macro and module sheets
// that keep their tab. The sheets refer to the workbook's data, which the base's sheet list
// outlives; their destructors do not touch it.
class XlsWorkbook final : public excel::common::TabbedWorkbook {
public:
    XlsWorkbook(std::unique_ptr<WorkbookData> data, std::string name);

private:
    std::unique_ptr<WorkbookData> m_data;
};

using excel::common::notReadableMessage;

} // namespace sw::xls::detail
