// Writes .xls files for the tests record by record: BIFF records, a workbook stream with
// BOUNDSHEET offsets filled in, and the compound file around it (written with libgsf). The
// scratch folder and echoing renderer come from tests/support.
#pragma once

#include "tests/support/EchoRenderer.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sw::xls::test {

using sw::test::TempDir;
// Numbers as "%.15g", text as is, TRUE/FALSE, error codes; then "|CODE" when the code is
// not General and "|1904" in the 1904 date system.
using TestRenderer = sw::test::EchoRenderer;

// Little-endian fields.
std::string u8(uint8_t value);
std::string u16(uint16_t value);
std::string u32(uint32_t value);
std::string f64(double value);

// A record: type, 16-bit length, body. `length` overrides the length written (for lies).
std::string record(uint16_t type, const std::string& body);
std::string recordWithLength(uint16_t type, uint16_t length, const std::string& body);

// BIFF8 XLUnicodeString with compressed (8-bit) characters: count, flags 0, bytes.
std::string string16(const std::string& latin1);
// The same with 16-bit characters from UTF-16 code units.
std::string string16Wide(const std::u16string& text);

// Cell records; rows and columns 0-based as in the file.
std::string number(uint16_t row, uint16_t column, double value, uint16_t xf = 15);
std::string labelSst(uint16_t row, uint16_t column, uint32_t index, uint16_t xf = 15);
std::string blank(uint16_t row, uint16_t column, uint16_t xf = 15);

// A workbook stream: globals (BOF, `globals` records, one BOUNDSHEET per sheet, EOF), then
// each sheet's substream (BOF, its records, EOF).
class StreamBuilder {
public:
    // BIFF5 instead of BIFF8: BOF version 0x0500, 8-bit sheet names in the code page.
    StreamBuilder& biff5();
    // Records placed in the globals before the BOUNDSHEETs.
    StreamBuilder& globals(const std::string& records);
    // A sheet; `type` is the BOUNDSHEET dt (0 worksheet, 2 chart), `state` hsState.
    StreamBuilder& sheet(const std::string& name, const std::string& records, uint8_t type = 0,
                         uint8_t state = 0);

    [[nodiscard]] std::string build() const;

private:
    struct Sheet {
        std::string name;
        std::string records;
        uint8_t type;
        uint8_t state;
    };
    bool m_biff5 = false;
    std::string m_globals;
    std::vector<Sheet> m_sheets;
};

// Writes a compound file holding the given root streams, in order.
void writeCompoundFile(const std::filesystem::path& path,
                       const std::vector<std::pair<std::string, std::string>>& streams);

} // namespace sw::xls::test
