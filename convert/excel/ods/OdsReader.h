// Opens OpenDocument spreadsheets (.ods, .ots) as spreadsheet-server workbooks.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Workbook.h"

#include <memory>
#include <string>

namespace sw::ods {

// Opens the OpenDocument spreadsheet at `path`. Every table of content.xml is read at once
// and becomes a worksheet, in document order, hidden tables included; the active sheet is
// the ActiveTable of settings.xml, else the first.
//
// A number or boolean cell whose number style (from content.xml or styles.xml, through its own
// cell style, else its row's or column's default cell style, else the document's default)
// translates into a format code shows its value as `renderer` writes it under that code, and
// gives that code as its number format: the text the file stores beside the value is a cache
// of the program that saved it. Every other cell shows its displayed paragraphs as the file
// stores them (text:p joined by line breaks, with text:s, text:tab and text:line-break
// written out, spans and links flattened, annotations left out): string cells, cells without
// a number style or with General, and styles no code can say (an unknown element, a
// language whose names or separators differ from English, digit counts past any real
// style). A cell with a value but neither style nor paragraph shows the value as `renderer`
// writes it. Its value is the typed office:value-type: float, percentage and currency as
// numbers, date as a day serial from 1899-12-30, time as a number of days, boolean, string
// (office:string-value where given, else the text), and an error where LibreOffice marks
// one. Repeated rows and cells are kept as runs, so a repeat of a million
// empty rows costs nothing; covered cells of merged areas take their places, and the areas
// themselves (table:number-columns-spanned and table:number-rows-spanned of their top-left
// cells, clipped to the sheet) are the worksheet's mergedAreas(). The used range
// runs from the first to the last cell with content (cell styles are not counted).
// `renderer` must outlive the workbook.
//
// Throws sw::excel::ServerError:
//   "Cannot open \"PATH\": the file does not exist."
//   "\"PATH\" is password-protected: save it without a password and try again."
//   "\"PATH\" is not a workbook this program can read: REASON" (not a zip package, no
//   content.xml, a document that is no spreadsheet, malformed XML, a value that does not
//   fit its type, content past the last row or column a worksheet holds, more merged areas
//   than a workbook holds, a part that inflates suspiciously far, ...)
//   "\"PATH\" is too large to read into memory."
//
// Example:
//   auto book = sw::ods::openOdsWorkbook("budget.ods", renderer);
//   sw::excel::Worksheet& sheet = book->ActiveSheet();
//   sw::excel::Range used = sheet.UsedRange();
[[nodiscard]] std::unique_ptr<excel::Workbook> openOdsWorkbook(const std::string& path,
                                                               const excel::TextRenderer& renderer);

// True when `path` is a zip package whose mimetype part names an OpenDocument spreadsheet
// (or template), or whose content.xml holds an office:spreadsheet body. Never throws; reads
// only the package directory and the start of small parts.
[[nodiscard]] bool isOdsPackage(const std::string& path);

} // namespace sw::ods
