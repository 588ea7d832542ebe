// Fuzzes opening a delimited text file and walking its worksheet, read once as a .csv (comma
// separated) and once as a .tsv (tab separated): whatever the bytes, the reader ends with
// texts or a ServerError, never a crash, a hang or a leak.
#include "WorkbookWalk.h"

#include "convert/excel/csv/TextReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string csv = sw::fuzz::scratchPath(".csv");
    static const std::string tsv = sw::fuzz::scratchPath(".tsv");
    sw::fuzz::openAndWalk(csv, data, size, sw::csv::openTextWorkbook);
    sw::fuzz::openAndWalk(tsv, data, size, sw::csv::openTextWorkbook);
    return 0;
}
