// Opens Office Open XML workbooks (.xlsx, .xlsm, .xltx, .xltm; Transitional and Strict) as
// spreadsheet-server workbooks.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"

#include <memory>
#include <string>

namespace sw::xlsx {

// Opens the workbook at `path`. Sheet lists, styles and shared strings are read at once;
// a worksheet's cells are read the first time the sheet is asked for its used range or a
// cell, so errors in a worksheet part may surface then (as ServerError too).
// `renderer` turns values and format codes into displayed texts and must outlive the
// workbook.
//
// Throws sw::excel::ServerError:
//   "Cannot open \"PATH\": the file does not exist."
//   "\"PATH\" is password-protected" (an encrypted package, which is an OLE2 file)
//   "\"PATH\" is not a workbook this program can read: REASON" (not a zip package, damaged,
//   missing parts, malformed XML, a part that inflates suspiciously far, ...)
//
// Example:
//   auto book = sw::xlsx::openXlsxWorkbook("orders.xlsx", renderer);
//   for (sw::excel::Worksheet* sheet : book->Worksheets()) { ... sheet->UsedRange() ... }
[[nodiscard]] std::unique_ptr<excel::Workbook> openXlsxWorkbook(const std::string& path,
                                                                const excel::TextRenderer& renderer);

// True when `path` is a zip package whose main part is a SpreadsheetML workbook. Never
// throws; reads only the package directory and the start of two small parts.
[[nodiscard]] bool isXlsxPackage(const std::string& path);

} // namespace sw::xlsx
