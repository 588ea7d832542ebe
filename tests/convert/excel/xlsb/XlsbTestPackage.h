// Writes small binary workbooks for the tests record by record; the zip writer, scratch
// folder and echoing renderer come from tests/support.
#pragma once

#include "tests/support/EchoRenderer.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sw::xlsb::test {

using ZipEntries = sw::test::ZipEntries;
using sw::test::TempDir;
using sw::test::writeZip;
// Numbers as "%.15g", text as is, TRUE/FALSE, error codes; then "|CODE" when the code is
// not General and "|1904" in the 1904 date system.
using TestRenderer = sw::test::EchoRenderer;

// A record payload built field by field, little-endian as BIFF12 stores it.
class Bytes {
public:
    Bytes& u8(uint8_t value);
    Bytes& u16(uint16_t value);
    Bytes& u32(uint32_t value);
    Bytes& f64(double value);
    // XLWideString: a 4-byte count of UTF-16 units, then the units (ASCII and Latin-1 only,
    // plus `\u` escapes given as code units through units()).
    Bytes& wide(std::string_view latin1);
    Bytes& units(const std::vector<uint16_t>& codeUnits);
    Bytes& raw(std::string_view bytes);
    [[nodiscard]] const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// One record: the type in 1 or 2 bytes and the size in 1 to 4, 7 bits each.
[[nodiscard]] std::string record(uint32_t type, const std::string& payload = {});

// Cell records (the 8-byte Cell: column, then style in 24 bits).
[[nodiscard]] std::string rowHeader(uint32_t zeroBasedRow);
[[nodiscard]] std::string blank(uint32_t column, uint32_t style);
[[nodiscard]] std::string rk(uint32_t column, uint32_t rkNumber, uint32_t style = 0);
[[nodiscard]] std::string real(uint32_t column, double value, uint32_t style = 0);
[[nodiscard]] std::string text(uint32_t column, std::string_view latin1, uint32_t style = 0);
[[nodiscard]] std::string shared(uint32_t column, uint32_t index, uint32_t style = 0);
[[nodiscard]] std::string boolean(uint32_t column, bool value, uint32_t style = 0);
[[nodiscard]] std::string error(uint32_t column, uint8_t code, uint32_t style = 0);
// Formula cells: the cached value, then grbitFlags and an empty formula.
[[nodiscard]] std::string formulaNumber(uint32_t column, double value);
[[nodiscard]] std::string formulaString(uint32_t column, std::string_view latin1);
[[nodiscard]] std::string formulaBool(uint32_t column, bool value);
[[nodiscard]] std::string formulaError(uint32_t column, uint8_t code);

// The parts of a binary workbook, built sheet by sheet.
class WorkbookBuilder {
public:
    // A worksheet whose sheet data holds `cellRecords`; `state` is hsState (1 hidden, 2 very
    // hidden).
    WorkbookBuilder& worksheet(const std::string& name, const std::string& cellRecords, uint32_t state = 0);
    // A worksheet part given whole.
    WorkbookBuilder& worksheetPart(const std::string& name, const std::string& bytes);
    WorkbookBuilder& chartsheet(const std::string& name);
    WorkbookBuilder& date1904();
    WorkbookBuilder& activeTab(uint32_t tab);
    // BrtFmt records and the iFmt of each cell XF, in order.
    WorkbookBuilder& styles(const std::vector<std::pair<uint16_t, std::string>>& formats,
                            const std::vector<uint16_t>& cellXfFormats);
    WorkbookBuilder& sharedStrings(const std::vector<std::string>& latin1);
    // Replaces a part's content after the others are built (for damaged files).
    WorkbookBuilder& replace(const std::string& part, const std::string& bytes);
    WorkbookBuilder& remove(const std::string& part);

    [[nodiscard]] ZipEntries parts() const;
    void write(const std::filesystem::path& path) const { writeZip(path, parts()); }

private:
    struct Sheet {
        std::string name;
        std::string part;
        uint32_t state = 0;
        bool chart = false;
    };
    std::vector<Sheet> m_sheets;
    std::string m_workbookHead;
    std::string m_styles;
    std::string m_sharedStrings;
    std::vector<std::pair<std::string, std::string>> m_replaced;
    std::vector<std::string> m_removed;
};

} // namespace sw::xlsb::test
