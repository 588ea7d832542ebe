// Fuzzes the spreadsheet content scanner against expat: the input is a content.xml part.
// Whatever the bytes, the scanner ends with tables or a FileError; and whenever expat reads
// the part, the scanner reads it too, to the same cells, texts and merged areas. (The scanner
// may refuse less than expat on some malformed parts, e.g. names with characters XML forbids.)
// The first input byte chooses how the bytes are cut into reads, so tokens straddle reads.
#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/ods/detail/CellFormats.h"
#include "convert/excel/ods/detail/ContentParser.h"
#include "convert/excel/ods/detail/StyleSheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace sw::ods::detail;

// The tables as text, or "error" when the reader refused the part.
std::string readAs(const uint8_t* data, size_t size, size_t piece, ContentXml reader)
{
    static const sw::numfmt::Renderer renderer;
    StringPool texts;
    CellFormats formats(renderer);
    StyleSheet styles(formats.codes());
    Content content;
    try {
        sw::excel::common::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size),
                                               piece);
        content = readContentXml(source, "content.xml", texts, renderer, styles, formats, reader);
    } catch (const sw::excel::common::FileError&) {
        return "error";
    }
    std::string out = std::to_string(static_cast<int>(content.body)) + "\n";
    for (const Table& table : content.tables) {
        out += "table " + table.name + "\n";
        const auto& used = table.cells.used();
        for (int32_t row = used.firstRow; used.any && row <= used.lastRow; ++row) {
            CellRuns::RowCursor cursor = table.cells.row(row);
            int32_t column = 0;
            int32_t count = 0;
            StoredCell cell;
            while (cursor.next(column, count, cell)) {
                out += std::to_string(row) + "," + std::to_string(column) + "x" + std::to_string(count) +
                       "," + std::to_string(static_cast<int>(cell.kind)) + "," +
                       std::to_string(static_cast<int>(cell.meaning)) + "," + std::to_string(cell.format) +
                       "," + std::to_string(cell.number) + "," + std::string(texts.get(cell.value)) + "," +
                       std::string(texts.get(cell.text)) + "\n";
            }
        }
        for (const auto& area : table.merged)
            out += "merged " + std::to_string(area.firstRow) + "," + std::to_string(area.firstColumn) + ":" +
                   std::to_string(area.lastRow) + "," + std::to_string(area.lastColumn) + "\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = data[0] < 128 ? size_t{1} + data[0] % 16 : size_t{1} << 20;
    ++data;
    --size;
    const std::string scanned = readAs(data, size, piece, ContentXml::Scanner);
    const std::string reference = readAs(data, size, size_t{1} << 20, ContentXml::Expat);
    if (reference != "error" && scanned != reference) {
        std::fprintf(stderr, "scanner and expat disagree\nscanner:\n%s\nexpat:\n%s\n", scanned.c_str(),
                     reference.c_str());
        std::abort();
    }
    return 0;
}
