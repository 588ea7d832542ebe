// BIFF12 records (MS-XLSB 2.1.4): a variable-length type and size, then the payload. Reads
// them one by one from a part and takes their fields apart, checking every length against
// what remains.
#pragma once

#include "convert/excel/common/ZipPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sw::xlsb::detail {

using excel::common::ByteSource;
using excel::common::FileError;
using excel::common::MemorySource;

// Record types this reader acts on (MS-XLSB 2.3.2 record enumeration).
namespace rt {
inline constexpr uint32_t RowHdr = 0;
inline constexpr uint32_t CellBlank = 1;
inline constexpr uint32_t CellRk = 2;
inline constexpr uint32_t CellError = 3;
inline constexpr uint32_t CellBool = 4;
inline constexpr uint32_t CellReal = 5;
inline constexpr uint32_t CellSt = 6;
inline constexpr uint32_t CellIsst = 7;
inline constexpr uint32_t FmlaString = 8;
inline constexpr uint32_t FmlaNum = 9;
inline constexpr uint32_t FmlaBool = 10;
inline constexpr uint32_t FmlaError = 11;
// Records 12-18 are short forms of the cell records that newer writers use. MS-XLSB does
// not describe them; their layout, as others found it by experiment and documented it in
// public notes, is the long form's without the 4-byte column of the Cell structure: the
// cell sits in the column after the previous cell of the row.
inline constexpr uint32_t ShortBlank = 12;
inline constexpr uint32_t ShortRk = 13;
inline constexpr uint32_t ShortError = 14;
inline constexpr uint32_t ShortBool = 15;
inline constexpr uint32_t ShortReal = 16;
inline constexpr uint32_t ShortSt = 17;
inline constexpr uint32_t ShortIsst = 18;
inline constexpr uint32_t SstItem = 19;
inline constexpr uint32_t Fmt = 44;
inline constexpr uint32_t Xf = 47;
inline constexpr uint32_t CellRString = 62;
inline constexpr uint32_t BeginBook = 131;
inline constexpr uint32_t BeginSheetData = 145;
inline constexpr uint32_t EndSheetData = 146;
inline constexpr uint32_t WsDim = 148;
inline constexpr uint32_t WbProp = 153;
inline constexpr uint32_t BundleSh = 156;
inline constexpr uint32_t BookView = 158;
inline constexpr uint32_t MergeCell = 176;
inline constexpr uint32_t BeginCellXfs = 617;
inline constexpr uint32_t EndCellXfs = 618;
} // namespace rt

// "0x009c": the record type as the error messages show it.
[[nodiscard]] std::string recordTypeText(uint32_t type);

struct Record {
    uint32_t type = 0;
    uint64_t offset = 0;   // of the record's first byte in the part
    std::string_view data; // valid until the next call of RecordReader::next
};

// Reads the records of one part in order. Memory grows only with bytes that actually came
// out of the part: a size field that claims more than the part holds is an error, not an
// allocation.
class RecordReader {
public:
    RecordReader(ByteSource& source, std::string part) : m_source(source), m_part(std::move(part)) {}

    // The next record; false at the end of the part. Throws FileError for a header cut
    // short, a type or size field longer than MS-XLSB allows, or a payload past the end.
    bool next(Record& record);

private:
    // Makes `count` bytes from m_at available; false when the part ends first.
    bool fill(size_t count);

    ByteSource& m_source;
    std::string m_part;
    std::string m_buffer;
    size_t m_at = 0;            // next unread byte in m_buffer
    uint64_t m_bufferStart = 0; // part offset of m_buffer[0]
    bool m_ended = false;
};

// Takes one record's payload apart field by field. Every read checks what remains and
// throws FileError naming the part, record type and offset when the payload is too short.
class Fields {
public:
    // The part name must outlive the fields (a name held by the reader, or a literal).
    Fields(const Record& record, std::string_view part) : m_record(record), m_part(part) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    double f64();
    void skip(size_t count);
    // XLWideString (MS-XLSB 2.5.168): a 4-byte count of UTF-16 code units, then the units;
    // returned as UTF-8.
    std::string wideString();
    // XLNullableWideString (2.5.167): as wideString, with 0xFFFFFFFF for none ("" here).
    std::string nullableWideString();
    // RichStr (2.5.125): flags, the text, then runs and phonetic data, which are left out.
    std::string richString();

    [[nodiscard]] size_t remaining() const { return m_record.data.size() - m_at; }
    // "record 0x0007 at offset 1234 of xl/worksheets/sheet1.bin"
    [[nodiscard]] std::string where() const;
    [[noreturn]] void fail(const std::string& what) const;

private:
    void need(size_t count, const char* what);

    const Record& m_record;
    std::string_view m_part;
    size_t m_at = 0;
};

// UTF-16LE code units to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf8FromUtf16(std::string_view littleEndianUnits);

} // namespace sw::xlsb::detail
