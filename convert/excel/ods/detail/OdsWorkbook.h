// The workbook and worksheet objects that openOdsWorkbook hands out: every table is read
// when the workbook opens, as content.xml holds them all.
#pragma once

#include "convert/excel/Workbook.h"
#include "convert/excel/ods/detail/CellRuns.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::ods::detail {

class OdsWorksheet final : public excel::Worksheet {
public:
    OdsWorksheet(const TextPool& texts, std::string name, CellRuns cells)
        : m_texts(texts), m_name(std::move(name)), m_cells(std::move(cells))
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
    const TextPool& m_texts;
    std::string m_name;
    CellRuns m_cells;
};

class OdsWorkbook final : public excel::Workbook {
public:
    OdsWorkbook(std::string name, std::unique_ptr<TextPool> texts)
        : m_name(std::move(name)), m_texts(std::move(texts))
    {
    }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override;
    [[nodiscard]] excel::Worksheet& ActiveSheet() override;

    void addWorksheet(std::string name, CellRuns cells);
    [[nodiscard]] size_t sheetCount() const { return m_sheets.size(); }
    // Makes the table with that name active; the first stays active when none has it.
    void setActiveTable(const std::string& name);

private:
    std::string m_name;
    std::unique_ptr<TextPool> m_texts;
    std::vector<std::unique_ptr<OdsWorksheet>> m_sheets;
    size_t m_active = 0;
};

} // namespace sw::ods::detail
