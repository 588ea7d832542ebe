// Fuzzes opening a whole .xlsx file and walking every worksheet: whatever the bytes, the
// reader ends with texts or a ServerError, never a crash, a hang or a leak.
#include "WorkbookWalk.h"

#include "convert/excel/xlsx/XlsxReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = sw::fuzz::scratchPath(".xlsx");
    sw::fuzz::openAndWalk(path, data, size, sw::xlsx::openXlsxWorkbook);
    return 0;
}
