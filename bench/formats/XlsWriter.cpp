// The benchmark workbook as a BIFF8 .xls (MS-XLS): the Workbook stream of a compound file
// (written with libgsf), laid out as Excel writes one. Globals: code page, window, date
// system, fonts, the two custom FORMATs, 15 style XFs and the cell XFs, the Normal style,
// one BOUNDSHEET per sheet and the shared strings (SST and its CONTINUE records; EXTSST, a
// lookup aid no reader needs, is left out). Each sheet: INDEX, DIMENSIONS, then blocks of 32
// rows (their ROW records, their cells, a DBCELL pointing back at them), WINDOW2. Numbers
// are RK where the value fits one (runs of them as MULRK), else NUMBER; texts LABELSST;
// booleans BOOLERR; the formula column FORMULA with its cached value and its tokens.
#include "../common/BenchRows.h"
#include "LittleEndian.h"
#include "Writers.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace sw::bench {
namespace {

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kBoundSheet = 0x0085, kSst = 0x00FC,
                   kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kFont = 0x0031, kDateMode = 0x0022,
                   kCodePage = 0x0042, kWindow1 = 0x003D, kWindow2 = 0x023E, kIndex = 0x020B,
                   kDimensions = 0x0200, kRow = 0x0208, kDbCell = 0x00D7, kNumber = 0x0203, kMulRk = 0x00BD,
                   kLabelSst = 0x00FD, kBoolErr = 0x0205, kFormula = 0x0006;

constexpr size_t kMaxBody = 8224; // the longest record body BIFF8 allows
constexpr int64_t kSheetRows = 65536;
constexpr int kBlockRows = 32;

// Cell XFs after the 15 style XFs: 15 General, 16 #,##0.00, 17 m/d/yyyy, 18 the date-time,
// 19 0.00%, 20 0, 21 currency.
constexpr uint16_t kCellXfFormats[] = {0, 4, 14, 164, 10, 1, 165};
constexpr uint16_t kGeneral = 15, kPrice = 16, kDate = 17, kStamp = 18, kRate = 19, kCount = 20,
                   kBalance = 21;

void header(std::string& out, uint16_t type, size_t size)
{
    putU16(out, type);
    putU16(out, static_cast<uint16_t>(size));
}

void record(std::string& out, uint16_t type, const std::string& body)
{
    if (body.size() > kMaxBody)
        throw std::logic_error("record body too long");
    header(out, type, body.size());
    out += body;
}

void bof(std::string& out, uint16_t kind)
{
    std::string body;
    putU16(body, 0x0600);
    putU16(body, kind);
    putU16(body, 0x0DBB); // build
    putU16(body, 0x07CC); // year
    putU32(body, 0x000100C1);
    putU32(body, 0x00000406);
    record(out, kBof, body);
}

void cellHead(std::string& out, uint16_t type, size_t size, uint16_t row, uint16_t column, uint16_t xf)
{
    header(out, type, size);
    putU16(out, row);
    putU16(out, column);
    putU16(out, xf);
}

void number(std::string& out, uint16_t row, uint16_t column, uint16_t xf, double value)
{
    cellHead(out, kNumber, 14, row, column, xf);
    putF64(out, value);
}

void labelSst(std::string& out, uint16_t row, uint16_t column, uint32_t index)
{
    cellHead(out, kLabelSst, 10, row, column, kGeneral);
    putU32(out, index);
}

// MULRK: consecutive RK cells from `first`, each an (XF, RK) pair, then the last column.
void mulRk(std::string& out, uint16_t row, uint16_t first,
           std::initializer_list<std::pair<uint16_t, uint32_t>> cells)
{
    header(out, kMulRk, 6 + 6 * cells.size());
    putU16(out, row);
    putU16(out, first);
    for (const auto& [xf, rk] : cells) {
        putU16(out, xf);
        putU32(out, rk);
    }
    putU16(out, static_cast<uint16_t>(first + cells.size() - 1));
}

// A tRef token (0x24) of a cell formula: row, then column with the relative bits set.
void ptgRef(std::string& out, uint16_t row, uint16_t column)
{
    putU8(out, 0x24);
    putU16(out, row);
    putU16(out, static_cast<uint16_t>(column | 0xC000));
}

void dataCells(std::string& out, uint16_t row, const BenchRow& data)
{
    mulRk(out, row, 0,
          {{kGeneral, rkInteger(data.id, false)},
           {kPrice, rkInteger(data.priceCents, true)},
           {kDate, rkInteger(data.date, false)}});
    number(out, row, 3, kStamp, data.stamp());
    number(out, row, 4, kRate, data.rate());
    labelSst(out, row, 5, static_cast<uint32_t>(kColumns + data.category));
    labelSst(out, row, 6, static_cast<uint32_t>(kColumns + kCategories + data.customer));
    cellHead(out, kBoolErr, 8, row, 7, kGeneral);
    putU8(out, data.active ? 1 : 0);
    putU8(out, 0);
    // FORMULA: cached value, grbit, chn, then B*E as tokens (11 bytes).
    cellHead(out, kFormula, 20 + 2 + 11, row, 8, kGeneral);
    putF64(out, data.amount());
    putU16(out, 0);
    putU32(out, 0);
    putU16(out, 11);
    ptgRef(out, row, 1);
    ptgRef(out, row, 4);
    putU8(out, 0x05); // tMul
    number(out, row, 9, kGeneral, data.reading);
    mulRk(out, row, 10,
          {{kCount, rkInteger(data.count, false)}, {kBalance, rkInteger(data.balanceCents, true)}});
}

// One sheet substream holding the header row and `dataRows` rows from `source`; `start` is
// its offset in the stream, for the INDEX record's pointers to the DBCELLs.
std::string sheet(int64_t dataRows, RowSource& source, size_t start)
{
    const auto rows = static_cast<uint32_t>(dataRows + 1);
    const uint32_t blocks = (rows + kBlockRows - 1) / kBlockRows;
    std::string out;
    bof(out, 0x0010);
    header(out, kIndex, 16 + 4 * size_t{blocks});
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, rows);
    putU32(out, 0);
    const size_t indexPointers = out.size();
    out.append(4 * size_t{blocks}, '\0');
    std::string body;
    putU32(body, 0);
    putU32(body, rows);
    putU16(body, 0);
    putU16(body, kColumns);
    putU16(body, 0);
    record(out, kDimensions, body);
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t first = block * kBlockRows;
        const uint32_t count = std::min<uint32_t>(kBlockRows, rows - first);
        const size_t firstRowRecord = out.size();
        for (uint32_t row = first; row < first + count; ++row) {
            header(out, kRow, 16);
            putU16(out, static_cast<uint16_t>(row));
            putU16(out, 0);
            putU16(out, kColumns);
            putU16(out, 0x00FF);
            putU32(out, 0);
            putU32(out, 0x000F0100);
        }
        // Where each row's first cell starts, for the DBCELL.
        std::vector<size_t> rowStarts;
        for (uint32_t row = first; row < first + count; ++row) {
            rowStarts.push_back(out.size());
            if (row == 0) {
                for (uint16_t column = 0; column < kColumns; ++column)
                    labelSst(out, 0, column, column);
            } else {
                dataCells(out, static_cast<uint16_t>(row), source.next());
            }
        }
        // DBCELL: back to the first ROW record; the first cell relative to the record after
        // the first ROW record (MS-XLS 2.4.78), each further row's first cell relative to the
        // previous one's.
        patchU32(out, indexPointers + 4 * size_t{block}, static_cast<uint32_t>(start + out.size()));
        const size_t dbCell = out.size();
        header(out, kDbCell, 4 + 2 * size_t{count});
        putU32(out, static_cast<uint32_t>(dbCell - firstRowRecord));
        size_t from = firstRowRecord + 20;
        for (const size_t rowStart : rowStarts) {
            putU16(out, static_cast<uint16_t>(rowStart - from));
            from = rowStart;
        }
    }
    body.clear();
    putU16(body, 0x06B6);
    putU16(body, 0);
    putU16(body, 0);
    putU32(body, 64);
    putU16(body, 0);
    putU16(body, 0);
    putU32(body, 0);
    record(out, kWindow2, body);
    record(out, kEof, {});
    return out;
}

void font(std::string& out)
{
    std::string body;
    putU16(body, 220); // 11 pt
    putU16(body, 0);
    putU16(body, 0x7FFF);
    putU16(body, 400);
    putU16(body, 0);
    putU8(body, 0);
    putU8(body, 2);
    putU8(body, 0);
    putU8(body, 0);
    putU8(body, 7);
    putU8(body, 0);
    body += "Calibri";
    record(out, kFont, body);
}

void xf(std::string& out, uint16_t format, bool style)
{
    std::string body;
    putU16(body, 0);
    putU16(body, format);
    putU16(body, style ? 0xFFF5 : 0x0001); // locked; a style XF has fStyle and no parent
    body.append(12, '\0');
    putU16(body, 0x20C0); // pattern colours 64 and 65
    record(out, kXf, body);
}

// SST and CONTINUE: no string is split, so a record ends where the next string would not fit.
void sharedStrings(std::string& out, uint32_t references)
{
    std::vector<std::string> texts(kTitles, kTitles + kColumns);
    for (int i = 0; i < kCategories; ++i)
        texts.push_back(categoryText(i));
    for (int i = 0; i < kCustomers; ++i)
        texts.push_back(customerText(i));
    std::string body;
    putU32(body, references);
    putU32(body, static_cast<uint32_t>(texts.size()));
    uint16_t type = kSst;
    for (const std::string& text : texts) {
        if (body.size() + 3 + text.size() > kMaxBody) {
            record(out, type, body);
            body.clear();
            type = kContinue;
        }
        putU16(body, static_cast<uint16_t>(text.size()));
        putU8(body, 0);
        body += text;
    }
    record(out, type, body);
}

// The globals substream; `firstBoundSheet` receives the offset of the first BOUNDSHEET record.
std::string globals(const std::vector<std::string>& names, uint32_t references, size_t& firstBoundSheet)
{
    std::string out;
    bof(out, 0x0005);
    std::string body;
    putU16(body, 1200);
    record(out, kCodePage, body);
    body.clear();
    for (const uint16_t field : {360, 270, 14940, 9150, 0x0038, 0, 0, 1, 600})
        putU16(body, field);
    record(out, kWindow1, body);
    body.clear();
    putU16(body, 0);
    record(out, kDateMode, body);
    for (int i = 0; i < 4; ++i)
        font(out);
    for (const uint16_t id : {uint16_t{164}, uint16_t{165}}) {
        const std::string code = kFormatCodes[id == 164 ? 3 : 11];
        body.clear();
        putU16(body, id);
        putU16(body, static_cast<uint16_t>(code.size()));
        putU8(body, 0);
        body += code;
        record(out, kFormat, body);
    }
    for (int i = 0; i < 15; ++i)
        xf(out, 0, true);
    for (const uint16_t format : kCellXfFormats)
        xf(out, format, false);
    body.clear();
    putU16(body, 0x8000);
    putU8(body, 0);
    putU8(body, 0xFF);
    record(out, kStyle, body);
    firstBoundSheet = out.size();
    for (const std::string& name : names) {
        body.clear();
        putU32(body, 0); // the sheet's offset, filled in once the sheets are laid out
        putU8(body, 0);
        putU8(body, 0);
        putU8(body, static_cast<uint8_t>(name.size()));
        putU8(body, 0);
        body += name;
        record(out, kBoundSheet, body);
    }
    sharedStrings(out, references);
    record(out, kEof, {});
    return out;
}

void writeCompoundFile(const std::string& path, const std::string& stream)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* output = gsf_output_stdio_new(path.c_str(), &error);
    if (!output) {
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot write " + path);
    }
    GsfOutfile* root = gsf_outfile_msole_new(output);
    g_object_unref(output);
    GsfOutput* child = gsf_outfile_new_child(root, "Workbook", FALSE);
    bool written = true;
    for (size_t at = 0; at < stream.size() && written; at += size_t{1} << 20) {
        const size_t piece = std::min(stream.size() - at, size_t{1} << 20);
        written = gsf_output_write(child, piece, reinterpret_cast<const guint8*>(stream.data() + at));
    }
    written = gsf_output_close(child) && written;
    g_object_unref(child);
    written = gsf_output_close(GSF_OUTPUT(root)) && written;
    g_object_unref(root);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void writeXls(int64_t rows, const std::string& path)
{
    const int64_t perSheet = kSheetRows - 1;
    const int64_t sheets = rows == 0 ? 1 : (rows + perSheet - 1) / perSheet;
    std::vector<std::string> names;
    for (int64_t i = 0; i < sheets; ++i)
        names.push_back("Data " + std::to_string(i + 1));
    const auto references = static_cast<uint32_t>(kColumns * sheets + 2 * rows);
    size_t boundSheet = 0;
    std::string stream = globals(names, references, boundSheet);
    // BOUNDSHEET i's lbPlyPos lies 4 bytes into its record; the records follow one another.
    RowSource source;
    for (int64_t i = 0; i < sheets; ++i) {
        const int64_t dataRows = std::min(perSheet, rows - i * perSheet);
        patchU32(stream, boundSheet + 4, static_cast<uint32_t>(stream.size()));
        boundSheet += 4 + 4 + 2 + 2 + names[static_cast<size_t>(i)].size();
        stream += sheet(dataRows, source, stream.size());
    }
    writeCompoundFile(path, stream);
}

} // namespace sw::bench
