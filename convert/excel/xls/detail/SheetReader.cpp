#include "convert/excel/xls/detail/SheetReader.h"

#include "convert/excel/Cell.h"
#include "convert/excel/common/BiffValues.h"
#include "convert/excel/xls/detail/OldBiff.h"

#include <bit>

namespace sw::xls::detail {
namespace {

using excel::common::CellKind;

constexpr uint16_t kBofChart = 0x0020;

// Reads the parts that every cell record starts with (MS-XLS 2.5.19 Cell): row, column, XF.
struct CellHeader {
    int32_t row = 0;
    int32_t column = 0;
    uint16_t xf = 0;
};

int32_t checkedColumn(const Record& record, uint16_t column)
{
    if (column >= excel::kMaxColumns)
        throw FileError("record " + hex4(record.type) + " at offset " + std::to_string(record.offset) +
                        " names column " + std::to_string(column + 1) + ", past the last column of a sheet");
    return column + 1;
}

CellHeader readHeader(ByteReader& reader)
{
    const uint16_t row = reader.u16();
    const uint16_t column = reader.u16();
    const uint16_t xf = reader.u16();
    return {row + 1, checkedColumn(reader.record(), column), xf};
}

bool isCellRecord(uint16_t type)
{
    switch (type) {
    case record::kNumber:
    case record::kRk:
    case record::kMulRk:
    case record::kLabelSst:
    case record::kLabel:
    case record::kRString:
    case record::kFormula:
    case record::kBoolErr:
    case record::kBlank:
    case record::kMulBlank:
        return true;
    default:
        return false;
    }
}

class SheetBuilder {
public:
    SheetBuilder(Globals& globals, excel::common::SheetContent& content)
        : m_globals(globals), m_content(content)
    {
    }

    void read(RecordReader& records, const Record& record);
    void finish() { settlePendingFormula(); }

private:
    void add(const CellHeader& at, CellKind kind, uint64_t payload = 0)
    {
        m_content.cells.add(at.row, {at.column, m_globals.formats.codeOfStyle(at.xf), kind, payload});
    }
    uint64_t text(std::string_view value) { return m_globals.strings.add(value); }
    void readMulRk(const Record& record);
    void readMulBlank(const Record& record);
    void readFormula(const Record& record);
    void readString(RecordReader& records, const Record& record);
    void readLabel(RecordReader& records, const Record& record);
    void readMergedCells(const Record& record);
    void settlePendingFormula();

    Globals& m_globals;
    excel::common::SheetContent& m_content;
    // A FORMULA whose text is in the next STRING record (a flag, not std::optional, which GCC
    // wrongly reports as read uninitialised at -O2).
    bool m_stringPending = false;
    CellHeader m_pendingString;
};

void SheetBuilder::settlePendingFormula()
{
    // A string result whose STRING record is missing: the cell is there, its value unknown.
    if (m_stringPending)
        add(m_pendingString, CellKind::Empty);
    m_stringPending = false;
}

void SheetBuilder::readMulRk(const Record& record)
{
    ByteReader reader(record);
    const uint16_t row = reader.u16();
    const uint16_t first = reader.u16();
    if (record.data.size() < 6 || (record.data.size() - 6) % 6 != 0)
        throw FileError("MULRK record at offset " + std::to_string(record.offset) + " is " +
                        std::to_string(record.data.size()) + " bytes, not 6 plus a multiple of 6");
    const size_t count = (record.data.size() - 6) / 6;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t xf = reader.u16();
        const uint32_t rk = reader.u32();
        const int32_t column =
            checkedColumn(record, static_cast<uint16_t>(std::min<size_t>(first + i, 0xFFFF)));
        add({row + 1, column, xf}, CellKind::Number, std::bit_cast<uint64_t>(excel::common::rkValue(rk)));
    }
}

void SheetBuilder::readMulBlank(const Record& record)
{
    ByteReader reader(record);
    const uint16_t row = reader.u16();
    const uint16_t first = reader.u16();
    if (record.data.size() < 6 || (record.data.size() - 6) % 2 != 0)
        throw FileError("MULBLANK record at offset " + std::to_string(record.offset) + " is " +
                        std::to_string(record.data.size()) + " bytes, not 6 plus a multiple of 2");
    const size_t count = (record.data.size() - 6) / 2;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t xf = reader.u16();
        const int32_t column =
            checkedColumn(record, static_cast<uint16_t>(std::min<size_t>(first + i, 0xFFFF)));
        add({row + 1, column, xf}, CellKind::Empty);
    }
}

// FORMULA (MS-XLS 2.4.127): the cell, then its cached result.
void SheetBuilder::readFormula(const Record& record)
{
    ByteReader reader(record);
    const CellHeader at = readHeader(reader);
    if (const auto cell = formulaResult(reader.bytes(8), m_globals.strings)) {
        add(at, cell->kind, cell->payload);
    } else {
        m_pendingString = at;
        m_stringPending = true;
    }
}

void SheetBuilder::readString(RecordReader& records, const Record& record)
{
    ContinuedReader reader(record, records);
    const std::string value = readContinuedString16(reader, m_globals.biff, m_globals.codePage);
    if (m_stringPending)
        add(m_pendingString, CellKind::SharedText, text(value));
    m_stringPending = false;
}

// LABEL (MS-XLS 2.4.148) and RSTRING (BIFF5): a cell with its own string; the formatting
// runs after an RSTRING's text are left out.
void SheetBuilder::readLabel(RecordReader& records, const Record& record)
{
    ByteReader reader(record);
    const CellHeader at = readHeader(reader);
    const Record rest{record.type, record.offset, record.data.subspan(6)};
    ContinuedReader continued(rest, records);
    add(at, CellKind::SharedText, text(readContinuedString16(continued, m_globals.biff, m_globals.codePage)));
}

void SheetBuilder::read(RecordReader& records, const Record& record)
{
    // SHRFMLA, ARRAY and TABLE records may stand between a FORMULA and its STRING.
    if (isCellRecord(record.type))
        settlePendingFormula();
    switch (record.type) {
    case record::kNumber: {
        ByteReader reader(record);
        const CellHeader at = readHeader(reader);
        add(at, CellKind::Number, std::bit_cast<uint64_t>(reader.f64()));
        break;
    }
    case record::kRk: {
        ByteReader reader(record);
        const CellHeader at = readHeader(reader);
        add(at, CellKind::Number, std::bit_cast<uint64_t>(excel::common::rkValue(reader.u32())));
        break;
    }
    case record::kMulRk:
        readMulRk(record);
        break;
    case record::kLabelSst: {
        ByteReader reader(record);
        const CellHeader at = readHeader(reader);
        const uint32_t index = reader.u32();
        if (index >= m_globals.sharedCount)
            throw FileError("LABELSST record at offset " + std::to_string(record.offset) +
                            " refers to shared string " + std::to_string(index) + ", but the table holds " +
                            std::to_string(m_globals.sharedCount));
        add(at, CellKind::SharedText, index);
        break;
    }
    case record::kLabel:
    case record::kRString:
        readLabel(records, record);
        break;
    case record::kFormula:
        readFormula(record);
        break;
    case record::kString:
        readString(records, record);
        break;
    case record::kBoolErr: {
        ByteReader reader(record);
        const CellHeader at = readHeader(reader);
        const uint8_t value = reader.u8();
        if (reader.u8() != 0)
            add(at, CellKind::Error, knownError(value));
        else
            add(at, CellKind::Bool, value != 0 ? 1 : 0);
        break;
    }
    case record::kBlank: {
        ByteReader reader(record);
        add(readHeader(reader), CellKind::Empty);
        break;
    }
    case record::kMulBlank:
        readMulBlank(record);
        break;
    case record::kMergedCells:
        readMergedCells(record);
        break;
    default:
        break;
    }
}

// MERGEDCELLS (2.4.168): a count, then as many Ref8 (2.5.211) of zero-based first and last
// row and column. An area turned inside out merges nothing; a count past the record's end
// reads the areas the record holds.
void SheetBuilder::readMergedCells(const Record& record)
{
    ByteReader reader(record);
    const uint16_t count = reader.u16();
    for (uint16_t i = 0; i < count && reader.remaining() >= 8; ++i) {
        const uint16_t firstRow = reader.u16();
        const uint16_t lastRow = reader.u16();
        const uint16_t firstColumn = reader.u16();
        const uint16_t lastColumn = reader.u16();
        if (firstRow > lastRow || firstColumn > lastColumn || lastColumn >= excel::kMaxColumns)
            continue;
        m_content.merged.push_back({firstRow + 1, firstColumn + 1, lastRow + 1, lastColumn + 1});
    }
}

} // namespace

std::optional<FormulaCell> formulaResult(std::span<const uint8_t> value, excel::common::StringPool& strings)
{
    if (value[6] != 0xFF || value[7] != 0xFF) {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | value[static_cast<size_t>(i)];
        return FormulaCell{CellKind::Number, bits};
    }
    switch (value[0]) {
    case 0:
        return std::nullopt;
    case 1:
        return FormulaCell{CellKind::Bool, value[2] != 0 ? 1u : 0u};
    case 2:
        return FormulaCell{CellKind::Error, knownError(value[2])};
    case 3:
        return FormulaCell{CellKind::SharedText, strings.add("")};
    default:
        return FormulaCell{CellKind::Empty, 0};
    }
}

void readSheet(std::span<const uint8_t> stream, uint32_t offset, Globals& globals,
               excel::common::SheetContent& content)
{
    if (globals.oldBiff.version != 0)
        return readOldSheet(stream, offset, globals, content);
    if (offset >= stream.size())
        throw FileError("a sheet starts at offset " + std::to_string(offset) + ", past the end of the " +
                        std::to_string(stream.size()) + "-byte workbook stream");
    RecordReader records(stream, offset);
    Record record;
    if (!records.next(record) || record.type != record::kBof)
        throw FileError("the sheet at offset " + std::to_string(offset) +
                        " does not start with a BOF record");
    {
        ByteReader reader(record);
        reader.skip(2);
        if (reader.u16() == kBofChart)
            throw FileError("the sheet at offset " + std::to_string(offset) + " is a chart, not a worksheet");
    }
    SheetBuilder builder(globals, content);
    int depth = 1; // charts embedded in a worksheet come as nested BOF ... EOF substreams
    while (depth > 0) {
        if (!records.next(record))
            throw FileError("the sheet at offset " + std::to_string(offset) + " ends without an EOF record");
        if (record.type == record::kBof) {
            ++depth;
        } else if (record.type == record::kEof) {
            --depth;
        } else if (depth == 1) {
            builder.read(records, record);
        }
    }
    builder.finish();
    content.cells.finish();
}

} // namespace sw::xls::detail
