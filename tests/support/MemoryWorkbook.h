// Workbooks held in memory for tests, and an opener that hands out copies of them.
#pragma once

#include "convert/excel/Application.h"
#include "convert/excel/Workbook.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sw::test {

class MemoryWorksheet final : public excel::Worksheet {
public:
    explicit MemoryWorksheet(std::string name) : m_name(std::move(name)) {}

    // Stores a text cell showing `text`; an empty text still counts as a used cell.
    MemoryWorksheet& setText(int32_t row, int32_t column, std::string text);
    // Stores a cell with every detail.
    MemoryWorksheet& setCell(int32_t row, int32_t column, excel::Cell cell);
    // Fills a block row by row from its top-left corner.
    MemoryWorksheet& setRows(int32_t row, int32_t column, const std::vector<std::vector<std::string>>& rows);
    // Merges an area: it shows as one cell holding its top-left cell.
    MemoryWorksheet& merge(excel::CellArea area)
    {
        m_merged.push_back(area);
        return *this;
    }
    // Makes Select throw with this description.
    void failSelect(std::string description) { m_selectFailure = std::move(description); }
    // Makes every read of that row throw with this description.
    void failOnRow(int32_t row, std::string description) { m_rowFailures[row] = std::move(description); }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] excel::Range UsedRange() override;
    void Select() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    // Reading only looks cells up: several threads may read at once.
    [[nodiscard]] bool prepareRowTextsForThreads() override { return true; }
    [[nodiscard]] std::vector<excel::CellArea> mergedAreas() const override { return m_merged; }
    [[nodiscard]] int selectCount() const { return m_selects; }

private:
    std::string m_name;
    std::map<std::pair<int32_t, int32_t>, excel::Cell> m_cells;
    std::vector<excel::CellArea> m_merged;
    std::optional<std::string> m_selectFailure;
    std::map<int32_t, std::string> m_rowFailures;
    int m_selects = 0;
};

class MemoryWorkbook final : public excel::Workbook {
public:
    explicit MemoryWorkbook(std::string name = "Book1.xlsx") : m_name(std::move(name)) {}

    // Adds a worksheet behind the others; the first sheet added is active.
    MemoryWorksheet& addWorksheet(std::string name);
    // Adds a chart sheet: it is no worksheet but can be active.
    void addChartSheet(std::string name);
    // Makes the sheet at this tab position (0-based, chart sheets included) active.
    void setActiveTab(size_t tab) { m_activeTab = tab; }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override;
    [[nodiscard]] excel::Worksheet& ActiveSheet() override;

private:
    std::string m_name;
    std::deque<std::variant<MemoryWorksheet, excel::ChartSheet>> m_tabs; // deque: addresses stay put
    size_t m_activeTab = 0;
};

// Opens copies of workbooks registered under their paths; other paths fail as missing.
class MemoryOpener final : public excel::WorkbookOpener {
public:
    void add(const std::string& path, MemoryWorkbook workbook)
    {
        m_workbooks.insert_or_assign(path, std::move(workbook));
    }
    [[nodiscard]] std::unique_ptr<excel::Workbook> open(const std::string& path) override;
    [[nodiscard]] const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::map<std::string, MemoryWorkbook> m_workbooks;
    std::vector<std::string> m_opened;
};

} // namespace sw::test
