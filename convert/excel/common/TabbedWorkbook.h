// The workbook and worksheet scaffolding every reader shares: the sheet list of a workbook
// (the sheets in tab order, worksheets and sheets without cells such as chart sheets, the
// worksheets among them and the active tab), and a worksheet's tab name.
#pragma once

#include "convert/excel/Workbook.h"
#include "convert/excel/common/SheetCells.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sw::excel::common {

// What every reader's worksheet starts from: its tab name, and a Select() with nothing to
// do (a workbook read from a file has no window to show a sheet in).
class SheetBase : public excel::Worksheet {
public:
    explicit SheetBase(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] std::string name() const final { return m_name; }
    void Select() final {}

protected:
    // The used range of bounds a reader found: A1 when the sheet holds nothing (`any` false).
    [[nodiscard]] excel::Range usedRange(const UsedBounds& used);

private:
    std::string m_name;
};

class TabbedWorkbook : public excel::Workbook {
public:
    // `name` is the file name, e.g. "orders.xlsx".
    explicit TabbedWorkbook(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] std::string name() const final { return m_name; }
    [[nodiscard]] std::vector<excel::Worksheet*> Worksheets() final { return m_worksheets; }
    // The sheet of the active tab; the first sheet when the tab is past the last. Throws
    // ServerError "Workbook \"NAME\" has no sheets." for a workbook without sheets.
    [[nodiscard]] excel::Worksheet& ActiveSheet() final;

    // Adds a worksheet behind the other sheets.
    //
    //   book.addSheet(std::make_unique<MySheet>(...));
    //   book.addOtherSheet("Chart1");
    //   book.setActiveTab(1); // the chart sheet is active
    void addSheet(std::unique_ptr<excel::Worksheet> sheet);
    // Adds a sheet that keeps its tab but holds no cells (a chart, dialog or macro sheet).
    void addOtherSheet(std::string name);
    void setActiveTab(size_t tab) { m_activeTab = tab; }
    [[nodiscard]] size_t sheetCount() const { return m_sheets.size(); }
    // The renderer that reads the workbook's format codes (it must outlive the workbook) and
    // the workbook's date system.
    void setFormats(const excel::TextRenderer& renderer, excel::DateSystem dates)
    {
        m_renderer = &renderer;
        m_dates = dates;
    }
    [[nodiscard]] excel::DateSystem dateSystem() const final { return m_dates; }
    [[nodiscard]] excel::FormatTraits formatTraits(std::string_view code) const final
    {
        return m_renderer ? m_renderer->formatTraits(code) : excel::basicFormatTraits(code);
    }
    // The sheet of tab `tab` (from 0), which must exist.
    [[nodiscard]] excel::Worksheet& sheetAt(size_t tab) { return *m_sheets[tab]; }

private:
    const excel::TextRenderer* m_renderer = nullptr;
    excel::DateSystem m_dates = excel::DateSystem::Date1900;
    std::string m_name;
    std::vector<std::unique_ptr<excel::Worksheet>> m_sheets; // every sheet in tab order
    std::vector<excel::Worksheet*> m_worksheets;
    size_t m_activeTab = 0;
};

// The file name of `path`, which names its workbook: "orders.xlsx" for "/data/orders.xlsx".
[[nodiscard]] std::string fileNameOf(const std::string& path);

// The extension of `path` in lower case, dot included: ".xlsx" for "/data/Orders.XLSX".
[[nodiscard]] std::string lowerExtension(const std::string& path);

// Replaces `texts` with lastColumn - firstColumn + 1 empty texts (none when last < first),
// keeping their capacity: the start of every reader's Worksheet::rowTexts.
void clearRowTexts(std::vector<std::string>& texts, int32_t firstColumn, int32_t lastColumn);

} // namespace sw::excel::common
