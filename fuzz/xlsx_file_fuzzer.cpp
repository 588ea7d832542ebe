// Fuzzes opening a whole .xlsx file and reading every worksheet's texts: whatever the bytes,
// the reader ends with texts or a ServerError, never a crash, a hang or a leak.
#include "convert/excel/ServerError.h"
#include "convert/excel/Worksheet.h"
#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/xlsx/XlsxReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens files by path: one scratch file per fuzzing process.
    static const std::string path = [] {
        std::string name = "/tmp/sw_fuzz_xlsx_" + std::to_string(getpid()) + ".xlsx";
        std::atexit([] { std::remove(("/tmp/sw_fuzz_xlsx_" + std::to_string(getpid()) + ".xlsx").c_str()); });
        return name;
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        sw::numfmt::Renderer renderer;
        auto book = sw::xlsx::openXlsxWorkbook(path, renderer);
        std::vector<std::string> texts;
        for (sw::excel::Worksheet* sheet : book->Worksheets()) {
            const sw::excel::Range used = sheet->UsedRange();
            // A few cells are enough: the used range of a tiny file may span the whole sheet.
            const int32_t lastRow = std::min(used.Row() + 50, used.lastRow());
            const int32_t lastColumn = std::min(used.Column() + 50, used.lastColumn());
            for (int32_t row = used.Row(); row <= lastRow; ++row)
                sheet->rowTexts(row, used.Column(), lastColumn, texts);
        }
        (void)book->ActiveSheet().name();
    } catch (const sw::excel::ServerError&) {
    }
    return 0;
}
