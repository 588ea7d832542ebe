// What the whole-file fuzz targets share: the fuzzer's bytes written to a scratch file (the
// readers open paths), and a bounded walk over every worksheet of the opened workbook.
#pragma once

#include "convert/excel/Range.h"
#include "convert/excel/ServerError.h"
#include "convert/excel/Workbook.h"
#include "convert/excel/Worksheet.h"
#include "convert/excel/numfmt/Renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sw::fuzz {

// Rows and columns walked per worksheet. A tiny input can claim a used range of the whole
// sheet (two cells at A1 and XFD1048576); walking it would time out without finding more.
inline constexpr int32_t kWalkRows = 1000;
inline constexpr int32_t kWalkColumns = 100;
// The corner whose cells are also read one by one, through cell() and cellText().
inline constexpr int32_t kCellCorner = 10;

// A file name of this fuzzing process ending in `extension` (".xls"), removed at exit.
// Call once per extension. The file lives in /dev/shm when there is one: rewriting a file
// thousands of times a second on a disk (where truncating may discard blocks) would make
// the file system, not the reader, the bottleneck.
inline std::string scratchPath(const std::string& extension)
{
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(folder) + "/sw_fuzz_" + std::to_string(getpid()) + extension;
    static std::vector<std::string>* paths = [] {
        auto* list = new std::vector<std::string>;
        std::atexit([] {
            for (const std::string& name : *paths)
                std::remove(name.c_str());
        });
        return list;
    }();
    paths->push_back(path);
    return path;
}

// Replaces the file at `path` with the bytes; false when it cannot be written.
inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Reads the rows of a sheet that can be walked while it is read, from A1 within the area it
// declares, as they come; then, once it is read, checks that they are the rows it holds,
// unless a row came out of order. A difference aborts: it is a finding.
inline void walkWhileReading(excel::Worksheet& sheet)
{
    const std::optional<excel::CellArea> declared = sheet.readWhileWalking();
    if (!declared)
        return;
    const int32_t lastRow = std::min(declared->lastRow, kWalkRows);
    const int32_t lastColumn = std::min(declared->lastColumn, kWalkColumns);
    std::vector<std::vector<std::string>> served(static_cast<size_t>(lastRow));
    for (int32_t row = 1; row <= lastRow; ++row)
        sheet.rowTexts(row, 1, lastColumn, served[static_cast<size_t>(row - 1)]);
    (void)sheet.UsedRange();
    if (!sheet.rowsServedHold())
        return;
    std::vector<std::string> texts;
    for (int32_t row = 1; row <= lastRow; ++row) {
        sheet.rowTexts(row, 1, lastColumn, texts);
        if (texts != served[static_cast<size_t>(row - 1)])
            std::abort();
    }
}

// Reads what the walkers read: each worksheet's used range and the texts of its rows (at
// most kWalkRows by kWalkColumns of them), the cells of its top-left corner one by one, and
// the active sheet's name; for a sheet that can be, its rows while it is read first. A
// ServerError from a sheet ends the walk of that sheet only, as a conversion run goes on
// with the next one.
inline void walkWorkbook(excel::Workbook& book)
{
    (void)book.name();
    std::vector<std::string> texts;
    for (excel::Worksheet* sheet : book.Worksheets()) {
        try {
            (void)sheet->name();
            walkWhileReading(*sheet);
            const excel::Range used = sheet->UsedRange();
            const int32_t lastRow = std::min(used.lastRow(), used.Row() + kWalkRows - 1);
            const int32_t lastColumn = std::min(used.lastColumn(), used.Column() + kWalkColumns - 1);
            for (int32_t row = used.Row(); row <= lastRow; ++row)
                sheet->rowTexts(row, used.Column(), lastColumn, texts);
            for (int32_t row = used.Row(); row <= std::min(lastRow, used.Row() + kCellCorner - 1); ++row) {
                for (int32_t column = used.Column();
                     column <= std::min(lastColumn, used.Column() + kCellCorner - 1); ++column) {
                    (void)sheet->cell(row, column);
                    (void)sheet->cellText(row, column);
                }
            }
        } catch (const excel::ServerError&) {
        }
    }
    (void)book.ActiveSheet().name();
}

// A reader's open function, e.g. sw::xls::openXlsWorkbook.
using OpenWorkbook = std::unique_ptr<excel::Workbook> (*)(const std::string&, const excel::TextRenderer&);

// Writes the bytes to `path`, opens them with `open` and walks the workbook. A ServerError
// is the reader's answer to bytes it cannot read and ends the input quietly; anything else
// escapes to the fuzzer as a finding.
inline void openAndWalk(const std::string& path, const uint8_t* data, size_t size, OpenWorkbook open)
{
    if (!writeScratch(path, data, size))
        return;
    try {
        numfmt::Renderer renderer;
        auto book = open(path, renderer);
        walkWorkbook(*book);
    } catch (const excel::ServerError&) {
    }
}

} // namespace sw::fuzz
