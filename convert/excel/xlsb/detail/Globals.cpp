#include "convert/excel/xlsb/detail/Globals.h"

#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/xlsb/detail/Records.h"

#include <map>

namespace sw::xlsb::detail {

void readWorkbookPart(ByteSource& source, const std::string& part, WorkbookInfo& info)
{
    RecordReader reader(source, part);
    Record record;
    bool begins = false;
    try {
        begins = reader.next(record) && record.type == rt::BeginBook;
    } catch (const FileError&) {
        // Bytes that are no record at all (an XML part, say) get the plainer message below.
    }
    if (!begins)
        throw FileError("its workbook part " + part + " does not begin with a workbook record");
    bool sawView = false;
    while (reader.next(record)) {
        Fields fields(record, part);
        switch (record.type) {
        case rt::BundleSh: {
            SheetEntry sheet;
            sheet.visibility = fields.u32();
            (void)fields.u32(); // iTabID
            sheet.relationshipId = fields.nullableWideString();
            sheet.name = fields.wideString();
            if (sheet.relationshipId.empty())
                fields.fail("names sheet \"" + sheet.name + "\" without a relationship id");
            info.sheets.push_back(std::move(sheet));
            break;
        }
        case rt::WbProp:
            info.dates = (fields.u32() & 1) != 0 ? excel::DateSystem::Date1904 : excel::DateSystem::Date1900;
            break;
        case rt::BookView:
            if (!sawView) {
                sawView = true;
                fields.skip(24); // window position and size, tab ratio, first visible tab
                info.activeTab = fields.u32();
            }
            break;
        default:
            break;
        }
    }
}

void readStylesPart(ByteSource& source, const std::string& part, NumberFormats& formats)
{
    RecordReader reader(source, part);
    Record record;
    std::map<uint16_t, std::string> custom;
    std::vector<uint16_t> styleFormats;
    bool inCellXfs = false;
    while (reader.next(record)) {
        Fields fields(record, part);
        switch (record.type) {
        case rt::Fmt: {
            const uint16_t id = fields.u16();
            custom.insert_or_assign(id, fields.wideString());
            break;
        }
        case rt::BeginCellXfs:
            inCellXfs = true;
            break;
        case rt::EndCellXfs:
            inCellXfs = false;
            break;
        case rt::Xf:
            if (inCellXfs) {
                (void)fields.u16(); // ixfeParent
                styleFormats.push_back(fields.u16());
            }
            break;
        default:
            break;
        }
    }
    // Codes may come after the XFs that use them in a lax writer's file: resolved at the end.
    for (const uint16_t id : styleFormats) {
        const auto found = custom.find(id);
        formats.addStyle(formats.intern(found != custom.end() ? found->second
                                                              : std::string(numfmt::builtinFormatCode(id))));
    }
}

void readSharedStringsPart(ByteSource& source, const std::string& part, StringPool& strings)
{
    RecordReader reader(source, part);
    Record record;
    while (reader.next(record)) {
        if (record.type != rt::SstItem)
            continue;
        Fields fields(record, part);
        strings.add(fields.richString());
    }
}

} // namespace sw::xlsb::detail
