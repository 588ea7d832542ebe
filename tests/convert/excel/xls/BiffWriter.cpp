/*
 * Builds the raw bytes of BIFF .xls files for tests. Little-endian field helpers feed record,
 * which frames a body with its type and 16-bit length, and the string and cell helpers build on
 * those. StreamBuilder gathers globals records and sheets, and build lays out the globals followed
 * by each sheet substream, working out every BOUNDSHEET offset first. writeCompoundFile wraps
 * named streams in an OLE2 compound file through libgsf.
 */
#include "BiffWriter.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sw::xls::test {

std::string u8(uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

std::string u16(uint16_t value)
{
    // Low byte first, so u16(0x0203) gives the bytes 03 02.
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

std::string u32(uint32_t value)
{
    // Low half first, so u32(0x01020304) gives the bytes 04 03 02 01.
    return u16(static_cast<uint16_t>(value & 0xffff)) + u16(static_cast<uint16_t>(value >> 16));
}

std::string f64(double value)
{
    uint64_t bits = 0;
    // memcpy copies the double's bit pattern; its low 32 bits are written first.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(static_cast<uint32_t>(bits)) + u32(static_cast<uint32_t>(bits >> 32));
}

std::string recordWithLength(uint16_t type, uint16_t length, const std::string& body)
{
    // The length is written as given, so it can differ from the body size and produce records that
    // claim more or fewer bytes than they hold.
    return u16(type) + u16(length) + body;
}

std::string record(uint16_t type, const std::string& body)
{
    // A body longer than 0xffff cannot fit the 16-bit length field, so it is refused rather than
    // written with a truncated length.
    if (body.size() > 0xffff)
        throw std::logic_error("record body too long");
    return recordWithLength(type, static_cast<uint16_t>(body.size()), body);
}

std::string string16(const std::string& latin1)
{
    // The count is the byte count cast to 16 bits, and the flag byte 0 marks 8-bit characters.
    return u16(static_cast<uint16_t>(latin1.size())) + u8(0) + latin1;
}

std::string string16Wide(const std::u16string& text)
{
    // The count is in UTF-16 code units, so a surrogate pair counts 2. Flag 1 marks two bytes per
    // character.
    std::string out = u16(static_cast<uint16_t>(text.size())) + u8(1);
    for (const char16_t unit : text)
        out += u16(static_cast<uint16_t>(unit));
    return out;
}

std::string number(uint16_t row, uint16_t column, double value, uint16_t xf)
{
    // NUMBER record (0x0203) with a 14-byte body: row, column, xf, then the double.
    return record(0x0203, u16(row) + u16(column) + u16(xf) + f64(value));
}

std::string labelSst(uint16_t row, uint16_t column, uint32_t index, uint16_t xf)
{
    // LABELSST record (0x00FD) with a 10-byte body ending in the shared-string index.
    return record(0x00FD, u16(row) + u16(column) + u16(xf) + u32(index));
}

std::string blank(uint16_t row, uint16_t column, uint16_t xf)
{
    return record(0x0201, u16(row) + u16(column) + u16(xf));
}

StreamBuilder& StreamBuilder::biff5()
{
    m_biff5 = true;
    return *this;
}

StreamBuilder& StreamBuilder::globals(const std::string& records)
{
    // Records are appended in call order and land before all BOUNDSHEETs.
    m_globals += records;
    return *this;
}

StreamBuilder& StreamBuilder::sheet(const std::string& name, const std::string& records, uint8_t type,
                                    uint8_t state)
{
    // Sheets keep their call order, which fixes the order of both the BOUNDSHEETs and the
    // substreams.
    m_sheets.push_back({name, records, type, state});
    return *this;
}

std::string StreamBuilder::build() const
{
    const auto bof = [this](uint16_t kind) {
        // The BIFF5 BOF body is 8 bytes. The BIFF8 one is 16 bytes with version 0x0600. Kind 5 is
        // the globals, 0x10 a worksheet and 0x20 a chart.
        return m_biff5 ? record(0x0809, u16(0x0500) + u16(kind) + u16(0) + u16(0))
                       : record(0x0809, u16(0x0600) + u16(kind) + u16(0) + u16(0) + u32(0) + u32(0));
    };
    const std::string eof = record(0x000A, "");
    const auto boundSheet = [this](uint32_t offset, const Sheet& sheet) {
        // BIFF8 names carry an extra flag byte 0 for 8-bit characters. The name length is cut to 8
        // bits.
        const std::string name = m_biff5 ? u8(static_cast<uint8_t>(sheet.name.size())) + sheet.name
                                         : u8(static_cast<uint8_t>(sheet.name.size())) + u8(0) + sheet.name;
        return record(0x0085, u32(offset) + u8(sheet.state) + u8(sheet.type) + name);
    };
    // The globals size must be known before any offset is written. A BOUNDSHEET's size does not
    // depend on its offset value, so sizing it with offset 0 is exact. For example, with no
    // globals records and one BIFF8 sheet "S", this is BOF 20 + BOUNDSHEET 13 + EOF 4 = 37.
    size_t globalsSize = bof(5).size() + m_globals.size() + eof.size();
    for (const Sheet& sheet : m_sheets)
        globalsSize += boundSheet(0, sheet).size();
    std::string stream = bof(5) + m_globals;
    std::string sheets;
    for (const Sheet& sheet : m_sheets) {
        // Each offset counts from the stream start to that sheet's BOF: the globals plus the
        // substreams already appended.
        stream += boundSheet(static_cast<uint32_t>(globalsSize + sheets.size()), sheet);
        // Type 2 gets a chart BOF; every other type gets a worksheet BOF.
        sheets += bof(sheet.type == 2 ? 0x20 : 0x10) + sheet.records + eof;
    }
    // The globals EOF follows the last BOUNDSHEET, and the substreams follow that EOF.
    return stream + eof + sheets;
}

void writeCompoundFile(const std::filesystem::path& path,
                       const std::vector<std::pair<std::string, std::string>>& streams)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* output = gsf_output_stdio_new(path.c_str(), &error);
    // A file that cannot be created becomes an exception naming the path.
    if (!output)
        throw std::runtime_error("cannot write " + path.string());
    GsfOutfile* root = gsf_outfile_msole_new(output);
    // This drops the local reference once the compound-file writer wraps the output.
    g_object_unref(output);
    for (const auto& [name, bytes] : streams) {
        // FALSE makes a stream rather than a storage. Each stream is placed under the root in
        // vector order.
        GsfOutput* child = gsf_outfile_new_child(root, name.c_str(), FALSE);
        gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        // Each stream is closed before the next one is created.
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Closing the root finishes the compound file and the file on disk.
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
}

} // namespace sw::xls::test
