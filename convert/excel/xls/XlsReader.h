// Opens legacy binary workbooks (.xls: BIFF8 from Excel 97-2003, BIFF5/7 from Excel 5.0/95,
// and the worksheets and workbooks of Excel 2.x, 3.0 and 4.0) as spreadsheet-server workbooks.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"

#include <memory>
#include <string>

namespace sw::xls {

// Opens the workbook at `path`: an OLE2 compound file (MS-CFB) whose "Workbook" (BIFF8) or
// "Book" (BIFF5/7) stream holds the BIFF records (MS-XLS), or a file that is a bare stream
// of BIFF records, as Excel 2.x-4.0 saved them (BIFF2-4; see detail/OldBiff.h). The stream,
// the sheet list, the number formats and the shared strings are read at once; a
// worksheet's cells are read the first time the sheet is asked for its used range or a
// cell, so faults in a worksheet's records surface then (as ServerError too). `renderer`
// turns values and format codes into displayed texts and must outlive the workbook. An
// Excel 2.x-4.0 worksheet file is one sheet named after the file ("sales" for
// "sales.xls"). Limits: 65,536 rows and 256 columns per sheet in files that Excel writes
// (16,384 rows in Excel 2.x-4.0; columns up to 16,384 are accepted).
//
// Throws sw::excel::ServerError:
//   "Cannot open \"PATH\": the file does not exist."
//   "\"PATH\" is password-protected: save it without a password and try again." (a FILEPASS
//   record, or an encrypted Office Open XML package)
//   "\"PATH\" is not a workbook this program can read: REASON." (neither a compound file nor
//   a record stream, a damaged container, truncated or malformed records, an Excel 2.x-4.0
//   chart, macro sheet or workspace file, ...)
//
// Example:
//   auto book = sw::xls::openXlsWorkbook("orders.xls", renderer);
//   std::string text = book->ActiveSheet().cellText(1, 1);
[[nodiscard]] std::unique_ptr<excel::Workbook> openXlsWorkbook(const std::string& path,
                                                               const excel::TextRenderer& renderer);

// True when `path` is a compound file with a "Workbook" or "Book" stream in its root (names
// compared without regard to ASCII case), or a file that starts with a BOF record of any
// BIFF version naming a known substream type (a bare record stream, as of Excel 2.x-4.0).
// False for an encrypted Office Open XML package (a compound file with an "EncryptionInfo"
// stream). Never throws.
[[nodiscard]] bool isXlsFile(const std::string& path);

} // namespace sw::xls
