// The benchmark workbook as a binary workbook (MS-XLSB): one worksheet part of BIFF12
// records laid out as Excel writes them (a row header, then RK numbers where the value fits
// one, reals, shared-string indexes, booleans and formulas with their cached values), the
// shared strings, the styles and the workbook part, in a zip package.
#include "../common/BenchRows.h"
#include "LittleEndian.h"
#include "Writers.h"
#include "ZipOut.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sw::bench {
namespace {

// Record types (MS-XLSB 2.3.2).
constexpr uint32_t kRowHdr = 0, kCellRk = 2, kCellBool = 4, kCellReal = 5, kCellIsst = 7, kFmlaNum = 9,
                   kSstItem = 19, kFmt = 44, kXf = 47, kBeginSheet = 129, kEndSheet = 130, kBeginBook = 131,
                   kEndBook = 132, kBeginSheetData = 145, kEndSheetData = 146, kBeginBundleShs = 143,
                   kEndBundleShs = 144, kWsDim = 148, kBundleSh = 156, kBeginSst = 159, kEndSst = 160,
                   kBeginStyleSheet = 278, kEndStyleSheet = 279, kBeginFmts = 615, kEndFmts = 616,
                   kBeginCellXfs = 617, kEndCellXfs = 618, kBeginCellStyleXfs = 626, kEndCellStyleXfs = 627;

// Cell XF indexes: 0 General, 1 #,##0.00, 2 m/d/yyyy, 3 the date-time, 4 0.00%, 5 0, 6 currency.
constexpr uint16_t kXfFormats[] = {0, 4, 14, 164, 10, 1, 165};

// The record header: type in 1 or 2 bytes, size in 1 to 4, 7 bits each with a high "more" bit.
void header(std::string& out, uint32_t type, size_t size)
{
    putU8(out, static_cast<uint8_t>((type & 0x7f) | (type > 0x7f ? 0x80 : 0)));
    if (type > 0x7f)
        putU8(out, static_cast<uint8_t>((type >> 7) & 0x7f));
    do {
        putU8(out, static_cast<uint8_t>((size & 0x7f) | (size > 0x7f ? 0x80 : 0)));
        size >>= 7;
    } while (size > 0);
}

void record(std::string& out, uint32_t type, const std::string& payload = {})
{
    header(out, type, payload.size());
    out += payload;
}

void wide(std::string& out, const std::string& ascii)
{
    putU32(out, static_cast<uint32_t>(ascii.size()));
    for (const char c : ascii)
        putU16(out, static_cast<unsigned char>(c));
}

// The 8-byte Cell head: column, then iStyleRef in 24 bits.
void cell(std::string& out, uint32_t type, size_t valueSize, uint32_t column, uint32_t style)
{
    header(out, type, 8 + valueSize);
    putU32(out, column);
    putU32(out, style);
}

void rk(std::string& out, uint32_t column, uint32_t style, uint32_t value)
{
    cell(out, kCellRk, 4, column, style);
    putU32(out, value);
}

void real(std::string& out, uint32_t column, uint32_t style, double value)
{
    cell(out, kCellReal, 8, column, style);
    putF64(out, value);
}

void isst(std::string& out, uint32_t column, uint32_t index)
{
    cell(out, kCellIsst, 4, column, 0);
    putU32(out, index);
}

// A PtgRef (0x24) of a cell formula: row, then column with the relative-row and
// relative-column bits set.
void ptgRef(std::string& out, uint32_t row, uint16_t column)
{
    putU8(out, 0x24);
    putU32(out, row);
    putU16(out, static_cast<uint16_t>(column | 0xC000));
}

// BrtRowHdr: rw, ixfe, miyRw, flags, one column span A:L.
void rowHeader(std::string& out, uint32_t row)
{
    header(out, kRowHdr, 25);
    putU32(out, row);
    putU32(out, 0);
    putU16(out, 300);
    putU16(out, 0);
    putU8(out, 0);
    putU32(out, 1);
    putU32(out, 0);
    putU32(out, 11);
}

void rowRecords(std::string& out, uint32_t row, const BenchRow& data)
{
    rowHeader(out, row);
    rk(out, 0, 0, rkInteger(data.id, false));
    rk(out, 1, 1, rkInteger(data.priceCents, true));
    rk(out, 2, 2, rkInteger(data.date, false));
    real(out, 3, 3, data.stamp());
    real(out, 4, 4, data.rate());
    isst(out, 5, static_cast<uint32_t>(kColumns + data.category));
    isst(out, 6, static_cast<uint32_t>(kColumns + kCategories + data.customer));
    cell(out, kCellBool, 1, 7, 0);
    putU8(out, data.active ? 1 : 0);
    // BrtFmlaNum: the cached value, grbitFlags, then B{row}*E{row} (ref, ref, PtgMul) and no
    // extra data.
    cell(out, kFmlaNum, 8 + 2 + 4 + 15 + 4, 8, 0);
    putF64(out, data.amount());
    putU16(out, 0);
    putU32(out, 15);
    ptgRef(out, row, 1);
    ptgRef(out, row, 4);
    putU8(out, 0x05);
    putU32(out, 0);
    real(out, 9, 0, data.reading);
    rk(out, 10, 5, rkInteger(data.count, false));
    rk(out, 11, 6, rkInteger(data.balanceCents, true));
}

void writeSheet(int64_t rows, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    std::string out;
    record(out, kBeginSheet);
    std::string dimension;
    putU32(dimension, 0);
    putU32(dimension, static_cast<uint32_t>(rows));
    putU32(dimension, 0);
    putU32(dimension, 11);
    record(out, kWsDim, dimension);
    record(out, kBeginSheetData);
    rowHeader(out, 0);
    for (uint32_t column = 0; column < kColumns; ++column)
        isst(out, column, column);
    RowSource source;
    for (int64_t i = 0; i < rows; ++i) {
        rowRecords(out, static_cast<uint32_t>(i + 1), source.next());
        if (out.size() > (1u << 20)) {
            file << out;
            out.clear();
        }
    }
    record(out, kEndSheetData);
    record(out, kEndSheet);
    file << out;
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string sharedStrings(int64_t rows)
{
    std::string out;
    std::string head;
    putU32(head, static_cast<uint32_t>(kColumns + 2 * rows)); // references
    putU32(head, kColumns + kCategories + kCustomers);        // distinct strings
    record(out, kBeginSst, head);
    const auto item = [&out](const std::string& text) {
        std::string payload(1, '\0');
        wide(payload, text);
        record(out, kSstItem, payload);
    };
    for (const char* title : kTitles)
        item(title);
    for (int i = 0; i < kCategories; ++i)
        item(categoryText(i));
    for (int i = 0; i < kCustomers; ++i)
        item(customerText(i));
    record(out, kEndSst);
    return out;
}

std::string xf(uint16_t parent, uint16_t format)
{
    // ixfeParent, iFmt, iFont, iFill, ixBorder, trot, indent, alignment flags, xfGrbitAtr.
    std::string payload;
    putU16(payload, parent);
    putU16(payload, format);
    putU16(payload, 0);
    putU16(payload, 0);
    putU16(payload, 0);
    putU8(payload, 0);
    putU8(payload, 0);
    putU16(payload, 0);
    putU8(payload, 0);
    putU8(payload, 0);
    std::string out;
    record(out, kXf, payload);
    return out;
}

std::string styles()
{
    std::string out;
    record(out, kBeginStyleSheet);
    std::string count;
    putU32(count, 2);
    record(out, kBeginFmts, count);
    for (const uint16_t id : {uint16_t{164}, uint16_t{165}}) {
        std::string payload;
        putU16(payload, id);
        wide(payload, kFormatCodes[id == 164 ? 3 : 11]);
        record(out, kFmt, payload);
    }
    record(out, kEndFmts);
    count.clear();
    putU32(count, 1);
    record(out, kBeginCellStyleXfs, count);
    out += xf(0xffff, 0);
    record(out, kEndCellStyleXfs);
    count.clear();
    putU32(count, std::size(kXfFormats));
    record(out, kBeginCellXfs, count);
    for (const uint16_t format : kXfFormats)
        out += xf(0, format);
    record(out, kEndCellXfs);
    record(out, kEndStyleSheet);
    return out;
}

std::string workbook()
{
    std::string out;
    record(out, kBeginBook);
    record(out, kBeginBundleShs);
    std::string sheet;
    putU32(sheet, 0); // visible
    putU32(sheet, 1); // iTabID
    wide(sheet, "rId1");
    wide(sheet, "Data");
    record(out, kBundleSh, sheet);
    record(out, kEndBundleShs);
    record(out, kEndBook);
    return out;
}

} // namespace

void writeXlsb(int64_t rows, const std::string& path)
{
    const std::string sheetPath = path + ".sheet1.bin";
    writeSheet(rows, sheetPath);
    const std::string relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string relNs = "http://schemas.openxmlformats.org/package/2006/relationships";
    ZipOut zip(path);
    zip.addText(
        "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"bin\" "
        "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.bin\" "
        "ContentType=\"application/vnd.ms-excel.worksheet\"/><Override "
        "PartName=\"/xl/styles.bin\" ContentType=\"application/vnd.ms-excel.styles\"/><Override "
        "PartName=\"/xl/sharedStrings.bin\" "
        "ContentType=\"application/vnd.ms-excel.sharedStrings\"/></Types>");
    zip.addText("_rels/.rels", "<Relationships xmlns=\"" + relNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                   relType + "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");
    zip.addText("xl/_rels/workbook.bin.rels",
                "<Relationships xmlns=\"" + relNs + "\"><Relationship Id=\"rId1\" Type=\"" + relType +
                    "worksheet\" Target=\"worksheets/sheet1.bin\"/><Relationship Id=\"rId2\" Type=\"" +
                    relType + "styles\" Target=\"styles.bin\"/><Relationship Id=\"rId3\" Type=\"" + relType +
                    "sharedStrings\" Target=\"sharedStrings.bin\"/></Relationships>");
    zip.addText("xl/workbook.bin", workbook());
    zip.addText("xl/styles.bin", styles());
    zip.addText("xl/sharedStrings.bin", sharedStrings(rows));
    zip.addFile("xl/worksheets/sheet1.bin", sheetPath);
    try {
        zip.close();
    } catch (...) {
        std::filesystem::remove(sheetPath);
        throw;
    }
    std::filesystem::remove(sheetPath);
}

} // namespace sw::bench
