// Writes small workbooks for the tests from XML texts; the zip writer, scratch folder and
// echoing renderer come from tests/support.
#pragma once

#include "tests/support/EchoRenderer.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sw::xlsx::test {

using Parts = sw::test::ZipEntries;
using sw::test::TempDir;
using sw::test::writeZip;
// Numbers as "%.15g", text as is, TRUE/FALSE, error codes; then "|CODE" when the code is
// not General and "|1904" in the 1904 date system.
using TestRenderer = sw::test::EchoRenderer;

inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a workbook, built sheet by sheet.
class WorkbookBuilder {
public:
    // A worksheet whose <sheetData> holds `rows`; `state` is "", "hidden" or "veryHidden".
    WorkbookBuilder& worksheet(const std::string& name, const std::string& rows,
                               const std::string& state = "");
    // A worksheet part given whole.
    WorkbookBuilder& worksheetXml(const std::string& name, const std::string& xml);
    WorkbookBuilder& chartsheet(const std::string& name);
    // Elements placed in <workbook> before <sheets>, e.g. "<workbookPr date1904=\"1\"/>".
    WorkbookBuilder& workbookHead(const std::string& xml);
    // The children of <styleSheet> / <sst>.
    WorkbookBuilder& styles(const std::string& xml);
    WorkbookBuilder& sharedStrings(const std::string& xml);

    [[nodiscard]] Parts parts() const;
    void write(const std::filesystem::path& path) const { writeZip(path, parts()); }

private:
    struct Sheet {
        std::string name;
        std::string xml; // empty for a chart sheet
        std::string state;
    };
    std::vector<Sheet> m_sheets;
    std::string m_head;
    std::string m_styles;
    std::string m_sharedStrings;
    bool m_hasStyles = false;
    bool m_hasSharedStrings = false;
};

} // namespace sw::xlsx::test
