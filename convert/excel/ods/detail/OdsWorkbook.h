// The workbook and worksheet objects that openOdsWorkbook hands out: every table is read
// when the workbook opens, as content.xml holds them all.
#pragma once

#include "convert/excel/Workbook.h"
#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/ods/detail/CellFormats.h"
#include "convert/excel/ods/detail/CellRuns.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::ods::detail {

class OdsWorksheet final : public excel::common::SheetBase {
public:
    OdsWorksheet(const StringPool& texts, CellFormats& formats, std::string name, CellRuns cells,
                 std::vector<excel::CellArea> merged)
        : SheetBase(std::move(name)), m_texts(texts), m_formats(formats), m_cells(std::move(cells)),
          m_merged(std::move(merged))
    {
    }

    [[nodiscard]] excel::Range UsedRange() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;
    [[nodiscard]] std::vector<excel::CellArea> mergedAreas() const override { return m_merged; }
    [[nodiscard]] bool prepareRowTextsForThreads() override;

private:
    const StringPool& m_texts;
    CellFormats& m_formats;
    CellRuns m_cells;
    std::vector<excel::CellArea> m_merged;
};

// Every table is a worksheet. The sheets refer to the workbook's texts and formats, which the
// base's sheet list outlives; their destructors do not touch them.
class OdsWorkbook final : public excel::common::TabbedWorkbook {
public:
    OdsWorkbook(std::string name, std::unique_ptr<StringPool> texts, std::unique_ptr<CellFormats> formats)
        : TabbedWorkbook(std::move(name)), m_texts(std::move(texts)), m_formats(std::move(formats))
    {
    }

    void addWorksheet(std::string name, CellRuns cells, std::vector<excel::CellArea> merged);
    // Makes the table with that name active; the first stays active when none has it.
    void setActiveTable(const std::string& name);

private:
    std::unique_ptr<StringPool> m_texts;
    std::unique_ptr<CellFormats> m_formats;
};

} // namespace sw::ods::detail
