// Writes .xlsx packages for the round trip: the five parts a workbook of inline strings needs
// (ECMA-376-1, 12.2 and 18.3), written here so the test does not depend on our reader's
// view of the format.
#pragma once

#include "TextGenerator.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace sw::roundtrip {

// A sheet already written as XML: its name as the workbook part gives it and the worksheet part.
struct SheetPart {
    std::string name;
    std::string xml;
};

// What a package may hold besides its sheets: a styles part (ECMA-376-1, 18.8) for cells with
// number formats, and the 1904 date system (18.2.28, workbookPr date1904).
struct PackageExtras {
    std::string stylesXml; // empty: no styles part
    bool date1904 = false;
};

// Writes the package: [Content_Types].xml, _rels/.rels, xl/workbook.xml,
// xl/_rels/workbook.xml.rels and xl/worksheets/sheetN.xml (and xl/styles.xml when given).
// Throws std::runtime_error when the file cannot be written.
void writeXlsx(const std::filesystem::path& path, const std::vector<SheetPart>& sheets,
               const PackageExtras& extras = {});

// Writes a workbook model. Cell texts become inline strings; `random` picks among the
// equivalent ways of escaping a character, so every way gets read.
void writeXlsx(const std::filesystem::path& path, const WorkbookModel& workbook, std::mt19937_64& random);

// A text as ECMA-376 ST_Xstring in XML: & < > " as references, a carriage return and the
// control characters XML 1.0 does not allow as _xHHHH_ (a carriage return sometimes as &#13;),
// an underscore followed by x and four hex digits as _x005F_ (so it cannot start an escape), and (when
// `random` says so) any other character as _xHHHH_ too, a character beyond U+FFFF as its two surrogates.
//   xstring("a\r_x0041_", r) == "a_x000D__x005F_x0041_"  (one of the possible results)
[[nodiscard]] std::string xstring(const std::string& text, std::mt19937_64& random);

// The column letters of a 1-based column number: 1 -> "A", 28 -> "AB".
[[nodiscard]] std::string columnLetters(size_t column);

} // namespace sw::roundtrip
