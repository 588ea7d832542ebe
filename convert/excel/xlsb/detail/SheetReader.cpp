#include "convert/excel/xlsb/detail/SheetReader.h"

#include "convert/excel/Cell.h"
#include "convert/excel/xlsb/detail/Records.h"

#include <bit>
#include <optional>

namespace sw::xlsb::detail {
namespace {

bool isShort(uint32_t type)
{
    return type >= rt::ShortBlank && type <= rt::ShortIsst;
}

bool isCell(uint32_t type)
{
    return (type >= rt::CellBlank && type <= rt::ShortIsst) || type == rt::CellRString;
}

class SheetParser {
public:
    SheetParser(const std::string& part, const SheetContext& context, SheetContent& content)
        : m_part(part), m_context(context), m_content(content)
    {
    }

    void record(const Record& record)
    {
        if (record.type == rt::BeginSheetData) {
            m_inSheetData = true;
        } else if (record.type == rt::EndSheetData) {
            m_inSheetData = false;
        } else if (m_inSheetData && record.type == rt::RowHdr) {
            Fields fields(record, m_part);
            const uint32_t row = fields.u32();
            if (row >= static_cast<uint32_t>(excel::kMaxRows))
                fields.fail("names row " + std::to_string(row + uint64_t{1}) +
                            ", past the last row of a sheet");
            m_row = static_cast<int32_t>(row) + 1;
            m_lastColumn = -1;
        } else if (m_inSheetData && isCell(record.type)) {
            cell(record);
        } else if (!m_inSheetData && record.type == rt::MergeCell) {
            // A merged area outside the sheet or turned inside out merges nothing.
            if (const auto area = areaOf(record))
                m_content.merged.push_back(*area);
        } else if (!m_inSheetData && record.type == rt::WsDim) {
            if (const auto area = areaOf(record))
                m_content.cells.declareBounds(
                    {true, area->firstRow, area->firstColumn, area->lastRow, area->lastColumn});
        }
    }

private:
    // BrtMergeCell (2.4.658) and BrtWsDim (2.4.838): an RfX (2.5.151) of zero-based first and
    // last row and column. None for an area outside the sheet or turned inside out.
    std::optional<excel::CellArea> areaOf(const Record& record) const
    {
        Fields fields(record, m_part);
        const uint32_t firstRow = fields.u32();
        const uint32_t lastRow = fields.u32();
        const uint32_t firstColumn = fields.u32();
        const uint32_t lastColumn = fields.u32();
        if (lastRow >= static_cast<uint32_t>(excel::kMaxRows) ||
            lastColumn >= static_cast<uint32_t>(excel::kMaxColumns) || firstRow > lastRow ||
            firstColumn > lastColumn)
            return std::nullopt;
        return excel::CellArea{static_cast<int32_t>(firstRow) + 1, static_cast<int32_t>(firstColumn) + 1,
                               static_cast<int32_t>(lastRow) + 1, static_cast<int32_t>(lastColumn) + 1};
    }

    void cell(const Record& record)
    {
        Fields fields(record, m_part);
        if (m_row == 0)
            fields.fail("is a cell before any row record");
        int64_t column = 0; // zero-based
        if (isShort(record.type)) {
            column = m_lastColumn + 1;
        } else {
            column = fields.u32();
        }
        if (column >= excel::kMaxColumns)
            fields.fail("names column " + std::to_string(column + 1) + ", past the last column of a sheet");
        m_lastColumn = column;
        const uint32_t styleWord = fields.u32();
        const uint32_t style = styleWord & 0xffffff; // iStyleRef; the top byte holds fPhShow
        const uint32_t format = m_context.formats.codeOfStyle(style);
        const auto store = [&](CellKind kind, uint64_t payload) {
            m_content.cells.add(m_row, {static_cast<int32_t>(column) + 1, format, kind, payload});
        };
        switch (record.type) {
        case rt::CellBlank:
        case rt::ShortBlank:
            if (style != 0)
                store(CellKind::Empty, 0);
            break;
        case rt::CellRk:
        case rt::ShortRk:
            store(CellKind::Number, std::bit_cast<uint64_t>(excel::common::rkValue(fields.u32())));
            break;
        case rt::CellReal:
        case rt::ShortReal:
        case rt::FmlaNum:
            store(CellKind::Number, std::bit_cast<uint64_t>(fields.f64()));
            break;
        case rt::CellBool:
        case rt::ShortBool:
        case rt::FmlaBool:
            store(CellKind::Bool, fields.u8() != 0 ? 1 : 0);
            break;
        case rt::CellError:
        case rt::ShortError:
        case rt::FmlaError: {
            const uint8_t code = fields.u8();
            if (errorText(code).empty())
                fields.fail("holds error code " + std::to_string(code) + ", which is no error value");
            store(CellKind::Error, code);
            break;
        }
        case rt::CellSt:
        case rt::ShortSt:
        case rt::FmlaString:
            store(CellKind::SheetText, m_content.strings.add(fields.wideString()));
            break;
        case rt::CellRString:
            store(CellKind::SheetText, m_content.strings.add(fields.richString()));
            break;
        case rt::CellIsst:
        case rt::ShortIsst: {
            const uint32_t index = fields.u32();
            if (index >= m_context.sharedCount)
                fields.fail("refers to shared string " + std::to_string(index) + ", but the workbook has " +
                            std::to_string(m_context.sharedCount));
            store(CellKind::SharedText, index);
            break;
        }
        default:
            break;
        }
    }

    const std::string& m_part;
    const SheetContext& m_context;
    SheetContent& m_content;
    bool m_inSheetData = false;
    int32_t m_row = 0;         // 1-based; 0 before the first row record
    int64_t m_lastColumn = -1; // zero-based column of the previous cell in the row
};

} // namespace

void readSheetPart(ByteSource& source, const std::string& part, const SheetContext& context,
                   SheetContent& content)
{
    RecordReader reader(source, part);
    SheetParser parser(part, context, content);
    Record record;
    while (reader.next(record))
        parser.record(record);
    content.cells.finish();
}

} // namespace sw::xlsb::detail
