// The workbook and worksheet objects that openXlsxWorkbook hands out.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/xlsx/detail/CellStore.h"
#include "convert/excel/xlsx/detail/SheetParser.h"
#include "convert/excel/xlsx/detail/StringStore.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <memory>
#include <string>
#include <vector>

namespace sw::xlsx::detail {

// What all sheets of one workbook share.
struct WorkbookData {
    explicit WorkbookData(const std::string& path) : package(openPackage(path)) {}
    ZipPackage package;
    NumberFormats formats;
    StringStore strings;
    uint32_t sharedCount = 0;
    excel::DateSystem dates = excel::DateSystem::Date1900;
    const excel::TextRenderer* renderer = nullptr;

    // The renderer's compiled form of format code `index`.
    [[nodiscard]] const excel::FormatHandle& format(uint32_t index) { return formats.compiled(index, *renderer); }
};

// A worksheet whose cells are read from its part on first use.
class XlsxWorksheet final : public excel::common::SheetBase {
public:
    XlsxWorksheet(WorkbookData& book, std::string name, std::string part)
        : SheetBase(std::move(name)), m_book(book), m_part(std::move(part))
    {
    }

    [[nodiscard]] excel::Range UsedRange() override;
    [[nodiscard]] excel::Cell cell(int32_t row, int32_t column) const override;
    [[nodiscard]] std::string cellText(int32_t row, int32_t column) const override;
    void rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<excel::Cell>& cells) const override;
    void rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                  std::vector<std::string>& texts) const override;

private:
    void load() const;
    [[nodiscard]] excel::CellValue value(const StoredCell& cell) const;
    // Replaces `out` with the displayed text of a stored cell.
    void renderCell(const StoredCell& cell, std::string& out) const;
    // Value, format code and displayed text of a stored cell.
    void fillCell(const StoredCell& stored, excel::Cell& cell) const;

    WorkbookData& m_book;
    std::string m_part;
    mutable std::unique_ptr<CellStore> m_cells; // null until read
    mutable UsedBounds m_used;
};

// The sheets refer to the workbook's data, which the base's sheet list outlives; their
// destructors do not touch it.
class XlsxWorkbook final : public excel::common::TabbedWorkbook {
public:
    XlsxWorkbook(std::unique_ptr<WorkbookData> data, std::string name)
        : TabbedWorkbook(std::move(name)), m_data(std::move(data))
    {
        setFormats(*m_data->renderer, m_data->dates);
    }

    // Adds a worksheet read from `part` behind the other sheets.
    void addWorksheet(std::string name, std::string part)
    {
        addSheet(std::make_unique<XlsxWorksheet>(*m_data, std::move(name), std::move(part)));
    }

private:
    std::unique_ptr<WorkbookData> m_data;
};

} // namespace sw::xlsx::detail
