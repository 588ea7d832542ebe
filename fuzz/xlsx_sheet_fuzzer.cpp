// Fuzzes the worksheet cell scanner against expat (AgainstExpat.h): the input is a worksheet
// part. Whatever the bytes, the scanner ends with cells or a FileError, and it reads every
// part expat reads to the same cells, used bounds and strings.
#include "AgainstExpat.h"

#include "convert/excel/xlsx/detail/SheetParser.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace sw::xlsx::detail;
using sw::excel::common::CellStore;

// The cells as text, or "error" when the reader refused the part.
std::string readAs(const uint8_t* data, size_t size, size_t piece, SheetXml reader)
{
    NumberFormats formats;
    formats.addStyle(formats.intern("General"));
    formats.addStyle(formats.intern("0.00"));
    StringPool strings;
    strings.add("zero");
    strings.add("one");
    SheetContent content;
    const CellStore& cells = content.cells;
    try {
        MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size), piece);
        readWorksheetXml(source, "sheet.xml", {formats, 2, sw::excel::DateSystem::Date1900}, content, reader);
    } catch (const FileError&) {
        return "error";
    }
    const auto& used = cells.bounds();
    std::string out;
    if (!used.any)
        return out;
    out = std::to_string(used.firstRow) + "," + std::to_string(used.firstColumn) + ":" +
          std::to_string(used.lastRow) + "," + std::to_string(used.lastColumn) + "\n";
    for (int32_t row = used.firstRow; row <= used.lastRow; ++row) {
        CellStore::RowCursor cursor = cells.row(row);
        StoredCell cell;
        while (cursor.next(cell)) {
            out += std::to_string(row) + "," + std::to_string(cell.column) + "," +
                   std::to_string(static_cast<int>(cell.kind)) + "," + std::to_string(cell.format) + ",";
            if (cell.kind == CellKind::SharedText)
                out += strings.get(static_cast<uint32_t>(cell.payload));
            else if (cell.kind == CellKind::SheetText)
                out += content.strings.get(static_cast<uint32_t>(cell.payload));
            else
                out += std::to_string(cell.payload);
            out += "\n";
        }
    }
    for (const auto& area : content.merged)
        out += "\nmerged " + std::to_string(area.firstRow) + "," + std::to_string(area.firstColumn) + ":" +
               std::to_string(area.lastRow) + "," + std::to_string(area.lastColumn);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sw::fuzz::checkAgainstExpat(
        data, size, [](const uint8_t* bytes, size_t count, size_t piece, bool scanner) {
            return readAs(bytes, count, piece, scanner ? SheetXml::Scanner : SheetXml::Expat);
        });
    return 0;
}
