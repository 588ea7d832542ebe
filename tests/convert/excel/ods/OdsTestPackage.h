// Writes small OpenDocument packages for the tests from XML texts, and a renderer whose
// texts show what reached it.
#pragma once

#include "convert/excel/TextRenderer.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sw::ods::test {

// Zip entries in order: part name and content.
using Parts = std::vector<std::pair<std::string, std::string>>;

// Writes `parts` as a zip file; a part named "mimetype" is stored uncompressed, as
// OpenDocument packages keep it.
void writeZip(const std::filesystem::path& path, const Parts& parts);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// content.xml of a spreadsheet whose office:spreadsheet holds `tables`; the office, table,
// text, calcext, draw and dc prefixes are declared.
[[nodiscard]] std::string spreadsheetContent(const std::string& tables);
// settings.xml naming the active table of the first view.
[[nodiscard]] std::string settingsWithActiveTable(const std::string& table);
// The parts of a spreadsheet package: mimetype, content.xml and, when given, settings.xml.
[[nodiscard]] Parts spreadsheetParts(const std::string& tables, const std::string& activeTable = "");

// Numbers as "%.15g", text as is, TRUE/FALSE, error codes; then "|CODE" when the code is
// not General.
class TestRenderer final : public excel::TextRenderer {
public:
    [[nodiscard]] std::string render(const excel::CellValue& value, std::string_view formatCode,
                                     excel::DateSystem dates) const override;
};

} // namespace sw::ods::test
