// The workbook and worksheet objects that openXlsbWorkbook hands out.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/xlsb/detail/CellStore.h"
#include "convert/excel/xlsb/detail/Globals.h"
#include "convert/excel/xlsb/detail/Package.h"
#include "convert/excel/xlsb/detail/StringPool.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::xlsb::detail {

// What all sheets of one workbook share.
struct WorkbookData {
    explicit WorkbookData(const std::string& path) : package(path) {}
    Package package;
    NumberFormats formats;
    StringPool sharedStrings;
    excel::DateSystem dates = excel::DateSystem::Date1900;
    const excel::TextRenderer* renderer = nullptr;

    // The renderer's compiled form of format code `index`, made on first use (after the
    // styles are read, so the codes no longer move).
    [[nodiscard]] const excel::FormatHandle& format(uint32_t index);
    std::vector<excel::FormatHandle> handles;
};

// A worksheet whose cells are read from its part on first use.
class XlsbWorksheet final : public excel::Worksheet {
public:
    XlsbWorksheet(WorkbookData& book, std::string name, std::string part)
        : m_book(book), m_name(std::move(name)), m_part(std::move(part))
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
    void renderCell(const StoredCell& cell, std::string& out) const;

    WorkbookData& m_book;
    std::string m_name;
    std::string m_part;
    mutable std::unique_ptr<CellStore> m_cells; // null until read
    mutable StringPool m_strings;               // the sheet's inline strings
};

class XlsbWorkbook final : public excel::Workbook {
public:
    XlsbWorkbook(std::unique_ptr<WorkbookData> data, std::string name)
        : m_data(std::move(data)), m_name(std::move(name))
    {
    }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override { return m_worksheets; }
    [[nodiscard]] excel::Worksheet& ActiveSheet() override;

    // Adds a sheet behind the others; worksheets are the ones read for cells.
    void addWorksheet(std::string name, std::string part);
    void addChartSheet(std::string name);
    void setActiveTab(size_t tab) { m_activeTab = tab; }
    [[nodiscard]] size_t sheetCount() const { return m_sheets.size(); }
    [[nodiscard]] WorkbookData& data() { return *m_data; }

private:
    std::unique_ptr<WorkbookData> m_data;
    std::string m_name;
    std::vector<std::unique_ptr<excel::Worksheet>> m_sheets; // every sheet in tab order
    std::vector<excel::Worksheet*> m_worksheets;
    size_t m_activeTab = 0;
};

} // namespace sw::xlsb::detail
