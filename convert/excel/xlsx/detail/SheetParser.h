// Reads a worksheet part (ECMA-376 Part 1, 18.3.1.99 worksheet, 18.3.1.80 sheetData) into
// a CellStore.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/xlsx/detail/CellStore.h"

#include <cstdint>
#include <string>

namespace sw::xlsx::detail {

class NumberFormats;
class Package;
class StringStore;

// What a worksheet needs from its workbook.
struct SheetContext {
    const NumberFormats& formats;
    StringStore& strings; // shared strings have ids 0..sharedCount-1; inline ones are added
    uint32_t sharedCount;
    excel::DateSystem dates;
};

// The rectangle of used cells; `any` is false for a sheet without one.
struct UsedBounds {
    bool any = false;
    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    int32_t lastRow = 0;
    int32_t lastColumn = 0;
};

// Reads the cells of `part`. A cell is kept when it has a value, a formula or a style other
// than 0; those cells make up the used bounds. Cells and rows without an r attribute follow
// the one before (the first in column or row 1). Throws FileError naming the part and cell
// for a value that does not fit its type.
void readWorksheet(const Package& package, const std::string& part, const SheetContext& context,
                   CellStore& cells, UsedBounds& used);

} // namespace sw::xlsx::detail
