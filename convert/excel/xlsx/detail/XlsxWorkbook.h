// The workbook and worksheet objects that openXlsxWorkbook hands out.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/xlsx/detail/CellStore.h"
#include "convert/excel/xlsx/detail/Package.h"
#include "convert/excel/xlsx/detail/SheetParser.h"
#include "convert/excel/xlsx/detail/StringStore.h"
#include "convert/excel/xlsx/detail/Styles.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::xlsx::detail {

// What all sheets of one workbook share.
struct WorkbookData {
    explicit WorkbookData(const std::string& path) : package(path) {}
    Package package;
    NumberFormats formats;
    StringStore strings;
    uint32_t sharedCount = 0;
    excel::DateSystem dates = excel::DateSystem::Date1900;
    const excel::TextRenderer* renderer = nullptr;

    // The renderer's compiled form of format code `index`, made on first use (after the
    // styles are read, so the codes no longer move).
    [[nodiscard]] const excel::FormatHandle& format(uint32_t index)
    {
        if (handles.empty()) {
            handles.reserve(formats.codeCount());
            for (uint32_t i = 0; i < formats.codeCount(); ++i)
                handles.push_back(renderer->compile(formats.code(i)));
        }
        return handles[index];
    }
    std::vector<excel::FormatHandle> handles;
};

// A worksheet whose cells are read from its part on first use.
class XlsxWorksheet final : public excel::Worksheet {
public:
    XlsxWorksheet(WorkbookData& book, std::string name, std::string part)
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
    // Replaces `out` with the displayed text of a stored cell.
    void renderCell(const StoredCell& cell, std::string& out) const;

    WorkbookData& m_book;
    std::string m_name;
    std::string m_part;
    mutable std::unique_ptr<CellStore> m_cells; // null until read
    mutable UsedBounds m_used;
};

class XlsxWorkbook final : public excel::Workbook {
public:
    explicit XlsxWorkbook(std::unique_ptr<WorkbookData> data, std::string name)
        : m_data(std::move(data)), m_name(std::move(name))
    {
    }

    [[nodiscard]] std::string name() const override { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() override;
    [[nodiscard]] excel::Worksheet& ActiveSheet() override;

    // Adds a sheet behind the others; worksheets are the ones read for cells.
    void addWorksheet(std::string name, std::string part);
    void addOtherSheet(std::string name);
    void setActiveTab(size_t tab) { m_activeTab = tab; }
    [[nodiscard]] size_t sheetCount() const { return m_sheets.size(); }

private:
    std::unique_ptr<WorkbookData> m_data;
    std::string m_name;
    std::vector<std::unique_ptr<excel::Worksheet>> m_sheets; // every sheet in tab order
    std::vector<excel::Worksheet*> m_worksheets;
    size_t m_activeTab = 0;
};

} // namespace sw::xlsx::detail
