// Reads the tables of content.xml (OpenDocument v1.2 part 1, 9.1 table:table): names in
// order, and the cells with content as runs, each with its typed value and displayed text.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Worksheet.h"
#include "convert/excel/ods/detail/CellRuns.h"

#include <string>
#include <vector>

namespace sw::excel::common {
class ByteSource;
class ZipPackage;
} // namespace sw::excel::common

namespace sw::ods::detail {

class CellFormats;
class StyleSheet;

struct Table {
    std::string name;
    CellRuns cells;
    std::vector<excel::CellArea> merged; // in document order, clipped to the sheet
};

// What the body of content.xml turned out to be.
enum class BodyKind { Spreadsheet, OtherDocument, NoBody };

struct Content {
    BodyKind body = BodyKind::NoBody;
    std::vector<Table> tables;
};

// Parses content.xml. Texts go into `texts`; `renderer` gives the text of a cell that has a
// value but no paragraph. The automatic styles go into `styles`, which gives each number
// and boolean cell the code index of its style (StoredCell::format); a cell that `formats`
// will show rendered through that code keeps no text of its own. Throws common::FileError
// naming the table and cell for a value that does not fit its type, a malformed repeat count,
// content past the last row or column a worksheet holds, or more repeated spaces or merged
// areas than a workbook can hold.
[[nodiscard]] Content readContent(const excel::common::ZipPackage& package, StringPool& texts,
                                  const excel::TextRenderer& renderer, StyleSheet& styles,
                                  CellFormats& formats);

// How content.xml is parsed: by the purpose-built scanner, which takes the usual form of a
// cell in one go (and hands a part in another encoding to expat), or by expat alone, which
// tests compare it with.
enum class ContentXml { Scanner, Expat };

// readContent for the bytes of content.xml from `source`; `part` names them in errors.
[[nodiscard]] Content readContentXml(excel::common::ByteSource& source, const std::string& part,
                                     StringPool& texts, const excel::TextRenderer& renderer,
                                     StyleSheet& styles, CellFormats& formats,
                                     ContentXml reader = ContentXml::Scanner);

// Reads only as far as the first child of office:body.
[[nodiscard]] BodyKind readBodyKind(const excel::common::ZipPackage& package);

} // namespace sw::ods::detail
