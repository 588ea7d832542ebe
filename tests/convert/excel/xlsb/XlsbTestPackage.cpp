/*
 * Builds the bytes of small XLSB workbooks for tests. Bytes appends little-endian fields to a
 * payload, and record() frames a payload with its type and size. The cell helpers put the shared
 * 8-byte cell head before each kind of value. WorkbookBuilder collects sheets, workbook-level
 * records, styles and shared strings as records that are already framed. parts() then joins them
 * with the content-type and relationship XML into zip entries, and applies replacements and
 * removals last so they act on the finished parts.
 */
#include "XlsbTestPackage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sw::xlsb::test {
namespace {

// Record types written by hand from MS-XLSB 2.3.2, independent of the reader's table.
constexpr uint32_t kBeginBook = 131, kEndBook = 132, kWbProp = 153, kBeginBookViews = 135, kBookView = 158,
                   kEndBookViews = 136, kBeginBundleShs = 143, kBundleSh = 156, kEndBundleShs = 144,
                   kBeginSheet = 129, kEndSheet = 130, kBeginSheetData = 145, kEndSheetData = 146,
                   kBeginStyleSheet = 278, kEndStyleSheet = 279, kBeginFmts = 615, kFmt = 44, kEndFmts = 616,
                   kBeginCellStyleXfs = 626, kEndCellStyleXfs = 627, kBeginCellXfs = 617, kXf = 47,
                   kEndCellXfs = 618, kBeginSst = 159, kSstItem = 19, kEndSst = 160;

// The style is cut to its low 24 bits but still written as a 4-byte field, so the top byte is
// always zero: a style of 0x01000005 is stored as 5.
Bytes cellHead(uint32_t column, uint32_t style)
{
    Bytes bytes;
    bytes.u32(column).u32(style & 0xffffff);
    return bytes;
}

// Builds one BrtXf record with a 16-byte payload that sets only a parent XF and a number format;
// font, fill, border and the rest stay zero.
std::string xf(uint16_t parent, uint16_t format)
{
    // ixfeParent, iFmt, iFont, iFill, ixBorder, trot, indent, alignment flags, xfGrbitAtr.
    return record(kXf,
                  Bytes().u16(parent).u16(format).u16(0).u16(0).u16(0).u8(0).u8(0).u16(0).u8(0).u8(0).str());
}

} // namespace

Bytes& Bytes::u8(uint8_t value)
{
    m_bytes += static_cast<char>(value);
    return *this;
}

Bytes& Bytes::u16(uint16_t value)
{
    // Low byte first: 0x1234 becomes the bytes 0x34, 0x12. Every wider writer here builds on this
    // order.
    return u8(static_cast<uint8_t>(value)).u8(static_cast<uint8_t>(value >> 8));
}

Bytes& Bytes::u32(uint32_t value)
{
    // Writes the low half first, so 0x11223344 comes out as 44 33 22 11.
    return u16(static_cast<uint16_t>(value)).u16(static_cast<uint16_t>(value >> 16));
}

Bytes& Bytes::f64(double value)
{
    uint64_t bits = 0;
    // memcpy takes the double's bit pattern without breaking aliasing rules. The low 32 bits go
    // first, which gives the 8 little-endian bytes stored for a double.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
}

Bytes& Bytes::wide(std::string_view latin1)
{
    // The count is the number of chars, which equals the number of UTF-16 units because each char
    // becomes exactly one unit.
    u32(static_cast<uint32_t>(latin1.size()));
    // Going through unsigned char keeps Latin-1 bytes positive: 0xE9 becomes the unit 0x00E9,
    // where a signed char would widen to 0xFFE9.
    for (const char c : latin1)
        u16(static_cast<unsigned char>(c));
    return *this;
}

Bytes& Bytes::units(const std::vector<uint16_t>& codeUnits)
{
    // Same layout as wide(), but the caller supplies the units, so surrogates or any other code
    // unit can be written.
    u32(static_cast<uint32_t>(codeUnits.size()));
    for (const uint16_t unit : codeUnits)
        u16(unit);
    return *this;
}

Bytes& Bytes::raw(std::string_view bytes)
{
    // Appends the bytes unchanged, with no length prefix.
    m_bytes += bytes;
    return *this;
}

std::string record(uint32_t type, const std::string& payload)
{
    std::string out;
    // The type is split into 7-bit groups. The first byte holds bits 0 to 6 and sets its high bit
    // when a second byte follows: 278 gives 0x96, then 0x02. Types up to 127 take one byte, and no
    // more than two type bytes are ever written.
    out += static_cast<char>((type & 0x7f) | (type > 0x7f ? 0x80 : 0));
    if (type > 0x7f)
        out += static_cast<char>((type >> 7) & 0x7f);
    size_t size = payload.size();
    // A do-while, so an empty payload still gets its single size byte 0x00. A 200-byte payload is
    // written as 0xC8 (72 plus the continuation bit), then 0x01.
    do {
        out += static_cast<char>((size & 0x7f) | (size > 0x7f ? 0x80 : 0));
        size >>= 7;
    } while (size > 0);
    return out + payload;
}

// Record type 0 goes before a row's cells. The row number is zero-based, so the sheet's first row
// is 0.
std::string rowHeader(uint32_t zeroBasedRow)
{
    // rw, ixfe, miyRw, flags, then no column spans.
    return record(0, Bytes().u32(zeroBasedRow).u32(0).u16(300).u16(0).u8(0).u32(0).str());
}

// Cell record types used here: 1 blank, 2 RK, 3 error, 4 bool, 5 real, 6 inline string, 7
// shared-string index.
std::string blank(uint32_t column, uint32_t style)
{
    return record(1, cellHead(column, style).str());
}

// The RK value is written as given, already encoded by the caller; nothing here converts a number
// into RK form.
std::string rk(uint32_t column, uint32_t rkNumber, uint32_t style)
{
    return record(2, cellHead(column, style).u32(rkNumber).str());
}

std::string real(uint32_t column, double value, uint32_t style)
{
    return record(5, cellHead(column, style).f64(value).str());
}

std::string text(uint32_t column, std::string_view latin1, uint32_t style)
{
    return record(6, cellHead(column, style).wide(latin1).str());
}

// The index is not checked against the list given to sharedStrings().
std::string shared(uint32_t column, uint32_t index, uint32_t style)
{
    return record(7, cellHead(column, style).u32(index).str());
}

std::string boolean(uint32_t column, bool value, uint32_t style)
{
    return record(4, cellHead(column, style).u8(value ? 1 : 0).str());
}

std::string error(uint32_t column, uint8_t code, uint32_t style)
{
    return record(3, cellHead(column, style).u8(code).str());
}

// grbitFlags, then a CellParsedFormula with an empty expression and no extra data.
static const std::string kFormulaTail = Bytes().u16(0).u32(0).u32(0).str();

// Formula cells use types 8 to 11 (string, number, bool, error) and always style 0. The cached
// value follows the cell head, then kFormulaTail.
std::string formulaNumber(uint32_t column, double value)
{
    return record(9, cellHead(column, 0).f64(value).raw(kFormulaTail).str());
}

std::string formulaString(uint32_t column, std::string_view latin1)
{
    return record(8, cellHead(column, 0).wide(latin1).raw(kFormulaTail).str());
}

std::string formulaBool(uint32_t column, bool value)
{
    return record(10, cellHead(column, 0).u8(value ? 1 : 0).raw(kFormulaTail).str());
}

std::string formulaError(uint32_t column, uint8_t code)
{
    return record(11, cellHead(column, 0).u8(code).raw(kFormulaTail).str());
}

// cellRecords is inserted verbatim between the sheet-data begin and end records, so the caller
// supplies the row headers and their order.
WorkbookBuilder& WorkbookBuilder::worksheet(const std::string& name, const std::string& cellRecords,
                                            uint32_t state)
{
    // BrtWsDim claims A1:A1 whatever the cells: the reader must not trust it.
    const std::string part = record(kBeginSheet) + record(148, Bytes().u32(0).u32(0).u32(0).u32(0).str()) +
                             record(kBeginSheetData) + cellRecords + record(kEndSheetData) +
                             record(kEndSheet);
    m_sheets.push_back({name, part, state});
    return *this;
}

// Unlike worksheet(), the bytes become the sheet part exactly as given, with no sheet framing, and
// the sheet state is always 0.
WorkbookBuilder& WorkbookBuilder::worksheetPart(const std::string& name, const std::string& bytes)
{
    m_sheets.push_back({name, bytes, 0});
    return *this;
}

// The chart flag makes parts() write a chartsheet relationship and an empty part. The sheet still
// takes a position and a sheet number.
WorkbookBuilder& WorkbookBuilder::chartsheet(const std::string& name)
{
    m_sheets.push_back({name, "", 0, true});
    return *this;
}

// Each call appends another BrtWbProp. The workbook head keeps the order in which date1904() and
// activeTab() were called.
WorkbookBuilder& WorkbookBuilder::date1904()
{
    // f1904 is bit 0 of the flags; dwThemeVersion; strName.
    m_workbookHead += record(kWbProp, Bytes().u32(1).u32(124226).wide("").str());
    return *this;
}

// tab goes into the first view only; the second view always names tab 0.
WorkbookBuilder& WorkbookBuilder::activeTab(uint32_t tab)
{
    // Two views; the first one's itabCur counts.
    const auto view = [](uint32_t current) {
        return record(
            kBookView,
            Bytes().u32(120).u32(30).u32(23760).u32(14640).u32(600).u32(0).u32(current).u8(0x78).str());
    };
    m_workbookHead += record(kBeginBookViews) + view(tab) + view(0) + record(kEndBookViews);
    return *this;
}

WorkbookBuilder& WorkbookBuilder::styles(const std::vector<std::pair<uint16_t, std::string>>& formats,
                                         const std::vector<uint16_t>& cellXfFormats)
{
    // Each call replaces any earlier style sheet whole rather than merging. The format count comes
    // before the BrtFmt records.
    std::string part = record(kBeginStyleSheet) +
                       record(kBeginFmts, Bytes().u32(static_cast<uint32_t>(formats.size())).str());
    for (const auto& [id, code] : formats)
        part += record(kFmt, Bytes().u16(id).wide(code).str());
    part += record(kEndFmts);
    // One cell style XF with format 10 (0.00%): it must not be taken for a cell XF.
    part += record(kBeginCellStyleXfs, Bytes().u32(1).str()) + xf(0xffff, 10) + record(kEndCellStyleXfs);
    // Cell XF i gets iFmt cellXfFormats[i]. A cell record's style argument, read as an index into
    // the cell XFs, therefore selects that format.
    part += record(kBeginCellXfs, Bytes().u32(static_cast<uint32_t>(cellXfFormats.size())).str());
    for (const uint16_t format : cellXfFormats)
        part += xf(0, format);
    part += record(kEndCellXfs) + record(kEndStyleSheet);
    m_styles = part;
    return *this;
}

WorkbookBuilder& WorkbookBuilder::sharedStrings(const std::vector<std::string>& latin1)
{
    // The total and unique counts both equal the item count. With no items the part still holds
    // its begin and end records, so parts() still writes it.
    std::string part = record(
        kBeginSst,
        Bytes().u32(static_cast<uint32_t>(latin1.size())).u32(static_cast<uint32_t>(latin1.size())).str());
    // A zero flags byte marks each item as plain text, with no rich runs or phonetic data.
    for (const std::string& item : latin1)
        part += record(kSstItem, Bytes().u8(0).wide(item).str());
    m_sharedStrings = part + record(kEndSst);
    return *this;
}

WorkbookBuilder& WorkbookBuilder::replace(const std::string& part, const std::string& bytes)
{
    // Replacements and removals are only recorded here; parts() applies them, so the order of
    // builder calls does not matter for them.
    m_replaced.emplace_back(part, bytes);
    return *this;
}

WorkbookBuilder& WorkbookBuilder::remove(const std::string& part)
{
    m_removed.push_back(part);
    return *this;
}

ZipEntries WorkbookBuilder::parts() const
{
    const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    ZipEntries parts;
    // The Default entry gives every .bin part the same content type, so sheets, styles and shared
    // strings need no Override of their own.
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"bin\" "
                       "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
                       "<Override PartName=\"/xl/workbook.bin\" "
                       "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/></Types>");
    parts.emplace_back(
        "_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            relType + "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");
    std::string bundles;
    std::string rels;
    // Sheets are numbered from 1 by position: the i-th gets rId<i+1>, sheet id i+1 and part
    // sheet<i+1>.bin. A chart sheet at position 2 therefore leaves no worksheets/sheet2.bin.
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const Sheet& sheet = m_sheets[i];
        const std::string id = "rId" + std::to_string(i + 1);
        bundles += record(
            kBundleSh,
            Bytes().u32(sheet.state).u32(static_cast<uint32_t>(i + 1)).wide(id).wide(sheet.name).str());
        const std::string number = std::to_string(i + 1);
        if (sheet.chart) {
            rels += "<Relationship Id=\"" + id + "\" Type=\"" + relType +
                    "chartsheet\" Target=\"chartsheets/sheet" + number + ".bin\"/>";
            // The reader never opens a chart sheet's part; an empty one stands for it.
            parts.emplace_back("xl/chartsheets/sheet" + number + ".bin", "");
        } else {
            rels += "<Relationship Id=\"" + id + "\" Type=\"" + relType +
                    "worksheet\" Target=\"worksheets/sheet" + number + ".bin\"/>";
            parts.emplace_back("xl/worksheets/sheet" + number + ".bin", sheet.part);
        }
    }
    // rIdS and rIdT cannot collide with the numeric sheet ids. Each part is linked only when its
    // builder method was called.
    if (!m_styles.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relType + "styles\" Target=\"styles.bin\"/>";
        parts.emplace_back("xl/styles.bin", m_styles);
    }
    if (!m_sharedStrings.empty()) {
        rels +=
            "<Relationship Id=\"rIdT\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.bin\"/>";
        parts.emplace_back("xl/sharedStrings.bin", m_sharedStrings);
    }
    // Workbook-head records sit between BrtBeginBook and the sheet bundle list.
    parts.emplace_back("xl/workbook.bin", record(kBeginBook) + m_workbookHead + record(kBeginBundleShs) +
                                              bundles + record(kEndBundleShs) + record(kEndBook));
    parts.emplace_back(
        "xl/_rels/workbook.bin.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
            "</Relationships>");
    // A replacement changes only a part that already exists under that exact name; an unknown name
    // adds nothing. When one part is replaced several times, the last replacement wins.
    for (const auto& [name, bytes] : m_replaced) {
        for (auto& [existing, content] : parts) {
            if (existing == name)
                content = bytes;
        }
    }
    // Every entry with the name is dropped, including one that was just replaced. Removing an
    // absent part does nothing.
    for (const std::string& name : m_removed)
        parts.erase(
            std::remove_if(parts.begin(), parts.end(), [&](const auto& part) { return part.first == name; }),
            parts.end());
    return parts;
}

} // namespace sw::xlsb::test
