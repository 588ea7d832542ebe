// Fuzzes opening a binary workbook (.xlsb) and walking every worksheet: whatever the bytes,
// the reader ends with texts or a ServerError, never a crash, a hang or a leak.
#include "WorkbookWalk.h"

#include "convert/excel/xlsb/XlsbReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = sw::fuzz::scratchPath(".xlsb");
    sw::fuzz::openAndWalk(path, data, size, sw::xlsb::openXlsbWorkbook);
    return 0;
}
