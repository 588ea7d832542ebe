// Fuzzes opening a legacy binary workbook (.xls) and walking every worksheet: whatever the
// bytes, the reader ends with texts or a ServerError, never a crash, a hang or a leak.
#include "WorkbookWalk.h"

#include "convert/excel/xls/XlsReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = sw::fuzz::scratchPath(".xls");
    sw::fuzz::openAndWalk(path, data, size, sw::xls::openXlsWorkbook);
    return 0;
}
