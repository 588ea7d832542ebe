// Fuzzes opening an OpenDocument spreadsheet (.ods) and walking every worksheet: whatever
// the bytes, the reader ends with texts or a ServerError, never a crash, a hang or a leak.
#include "WorkbookWalk.h"

#include "convert/excel/ods/OdsReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = sw::fuzz::scratchPath(".ods");
    sw::fuzz::openAndWalk(path, data, size, sw::ods::openOdsWorkbook);
    return 0;
}
