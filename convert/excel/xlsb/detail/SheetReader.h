// Reads the cell records of a worksheet part (MS-XLSB 2.1.7.62: BrtRowHdr and the cell
// records between BrtBeginSheetData and BrtEndSheetData, and BrtMergeCell) into a sheet's
// content.
#pragma once

#include "convert/excel/common/BiffValues.h"
#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/StoredSheet.h"
#include "convert/excel/xlsb/detail/Globals.h"

#include <string>

namespace sw::xlsb::detail {

using excel::common::ByteSource;
using excel::common::CellKind;
using excel::common::SheetContent;
using excel::common::StoredCell;

// What a worksheet needs from its workbook.
struct SheetContext {
    const NumberFormats& formats;
    uint32_t sharedCount; // shared strings the workbook has
};

// Keeps a cell with a value (cached formula results included) or a blank with a style other
// than 0; the stored cells make up the used range, and the area BrtWsDim declares is handed on
// to whoever reads the rows as they come. Throws FileError
// naming the part, record and offset for a record too short for its fields, a row or column
// outside the sheet, a cell before any row, an unknown error code, or a shared-string index
// the workbook lacks. Inline strings go to the content's own strings.
void readSheetPart(ByteSource& source, const std::string& part, const SheetContext& context,
                   SheetContent& content);

// The text of a BErr byte (MS-XLSB 2.5.97.2), e.g. "#DIV/0!" for 0x07; empty for a byte that
// is none.
using excel::common::errorText;

} // namespace sw::xlsb::detail
