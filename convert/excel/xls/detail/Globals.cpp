#include "convert/excel/xls/detail/Globals.h"

#include "convert/excel/numfmt/Renderer.h"

#include <map>

namespace sw::xls::detail {
namespace {

constexpr uint16_t kBofGlobals = 0x0005;

SheetEntry readBoundSheet(const Record& record, const Globals& globals)
{
    ByteReader reader(record);
    SheetEntry entry;
    entry.offset = reader.u32();
    reader.skip(1); // visibility: hidden sheets are read like the others
    switch (reader.u8()) {
    case 0x00:
        entry.kind = SheetKind::Worksheet; // or dialog sheet
        break;
    case 0x01:
        entry.kind = SheetKind::MacroSheet;
        break;
    case 0x02:
        entry.kind = SheetKind::Chart;
        break;
    default:
        entry.kind = SheetKind::Module;
        break;
    }
    entry.name = readString8(reader, globals.biff, globals.codePage);
    return entry;
}

} // namespace

Biff bofVersion(const Record& bof)
{
    if (bof.type != record::kBof)
        throw FileError("its workbook stream starts with record " + hex4(bof.type) + ", not a BOF record");
    ByteReader reader(bof);
    const uint16_t version = reader.u16();
    if (version == 0x0600)
        return Biff::Biff8;
    if (version == 0x0500)
        return Biff::Biff5;
    // Some writers leave the version out; a BIFF8 BOF is 16 bytes, a BIFF5 one 8.
    return bof.data.size() >= 16 ? Biff::Biff8 : Biff::Biff5;
}

void readGlobals(std::span<const uint8_t> stream, Globals& globals)
{
    RecordReader records(stream, 0);
    Record record;
    if (!records.next(record))
        throw FileError("its workbook stream is empty");
    globals.biff = bofVersion(record);
    {
        ByteReader reader(record);
        reader.skip(2);
        const uint16_t type = reader.u16();
        if (type != kBofGlobals)
            throw FileError("its workbook stream starts with a BOF record of substream type " + hex4(type) +
                            ", not the workbook globals");
    }

    std::map<uint16_t, std::string> customFormats;
    std::vector<uint16_t> xfFormatIds;
    bool sawWindow = false;
    bool sawEof = false;
    while (!sawEof && records.next(record)) {
        switch (record.type) {
        case record::kEof:
            sawEof = true;
            break;
        case record::kFilePass:
            throw PasswordError();
        case record::kBoundSheet:
            globals.sheets.push_back(readBoundSheet(record, globals));
            break;
        case record::kDateMode:
            globals.dates =
                ByteReader(record).u16() == 1 ? excel::DateSystem::Date1904 : excel::DateSystem::Date1900;
            break;
        case record::kCodePage:
            globals.codePage.set(ByteReader(record).u16());
            break;
        case record::kWindow1:
            if (!sawWindow) {
                ByteReader reader(record);
                reader.skip(10);
                globals.activeTab = reader.u16();
                sawWindow = true;
            }
            break;
        case record::kFormat: {
            ByteReader reader(record);
            const uint16_t id = reader.u16();
            customFormats.insert_or_assign(id, globals.biff == Biff::Biff8
                                                   ? readString16(reader, globals.biff, globals.codePage)
                                                   : readString8(reader, globals.biff, globals.codePage));
            break;
        }
        case record::kXf: {
            ByteReader reader(record);
            reader.skip(2);
            xfFormatIds.push_back(reader.u16());
            break;
        }
        case record::kSst: {
            ContinuedReader reader(record, records);
            globals.sharedCount = readSharedStrings(reader, globals.strings);
            break;
        }
        default:
            break;
        }
    }
    if (!sawEof)
        throw FileError("its workbook globals end without an EOF record");

    // FORMAT records usually come before the XFs, but codes are resolved at the end anyway;
    // a custom code takes precedence over a built-in id (MS-XLS 2.4.126).
    for (const uint16_t id : xfFormatIds) {
        const auto custom = customFormats.find(id);
        globals.formats.addStyle(globals.formats.intern(
            custom != customFormats.end() && !custom->second.empty() ? std::string_view(custom->second)
                                                                     : numfmt::builtinFormatCode(id)));
    }
}

} // namespace sw::xls::detail
