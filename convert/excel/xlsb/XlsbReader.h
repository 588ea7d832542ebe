// Opens Excel binary workbooks (.xlsb: a zip package of BIFF12 record parts, MS-XLSB) as
// spreadsheet-server workbooks.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"

#include <memory>
#include <string>

namespace sw::xlsb {

// Opens the workbook at `path`. The sheet list, date system, active tab, number formats and
// shared strings are read at once; a worksheet's cells are read the first time the sheet is
// asked for its used range or a cell, so faults in a worksheet part surface then (as
// ServerError too). Hidden sheets are worksheets like the others; chart, dialog and macro
// sheets keep their tab (one of them may be the active sheet) but hold no cells.
// `renderer` turns values and format codes into displayed texts and must outlive the
// workbook. Limits: 1,048,576 rows and 16,384 columns per sheet.
//
// Throws sw::excel::ServerError:
//   "Cannot open \"PATH\": the file does not exist."
//   "\"PATH\" is not a workbook this program can read: REASON." (not a zip package, missing
//   parts, a record cut short or claiming more bytes than remain, a part that inflates
//   suspiciously far, ...)
//
// Example:
//   auto book = sw::xlsb::openXlsbWorkbook("orders.xlsb", renderer);
//   std::string text = book->ActiveSheet().cellText(1, 1);
[[nodiscard]] std::unique_ptr<excel::Workbook> openXlsbWorkbook(const std::string& path,
                                                                const excel::TextRenderer& renderer);

// True when `path` is a zip package whose workbook part (named by _rels/.rels or
// [Content_Types].xml, else xl/workbook.bin) begins with a BIFF12 BrtBeginBook record.
// Never throws; reads only the package directory, two small XML parts and four bytes.
[[nodiscard]] bool isXlsbPackage(const std::string& path);

} // namespace sw::xlsb
