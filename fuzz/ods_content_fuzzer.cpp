// Fuzzes the spreadsheet content scanner against expat (AgainstExpat.h): the input is a
// content.xml part. Whatever the bytes, the scanner ends with tables or a FileError, and it
// reads every part expat reads to the same cells, texts and merged areas.
#include "AgainstExpat.h"

#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/ods/detail/CellFormats.h"
#include "convert/excel/ods/detail/ContentParser.h"
#include "convert/excel/ods/detail/StyleSheet.h"

#include <cstdint>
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
    sw::fuzz::checkAgainstExpat(
        data, size, [](const uint8_t* bytes, size_t count, size_t piece, bool scanner) {
            return readAs(bytes, count, piece, scanner ? ContentXml::Scanner : ContentXml::Expat);
        });
    return 0;
}
