// What the small parts of an OpenDocument package tell: the media type, whether content.xml
// is encrypted (META-INF/manifest.xml) and the active table (settings.xml).
#pragma once

#include <optional>
#include <string>

namespace sw::excel::common {
class ZipPackage;
}

namespace sw::ods::detail {

// True when the package's mimetype part names a spreadsheet or spreadsheet template
// (OpenDocument v1.2 part 3, 3.3).
[[nodiscard]] bool hasSpreadsheetMediaType(const excel::common::ZipPackage& package);

// True when the manifest gives content.xml encryption data (OpenDocument v1.2 part 3,
// 4.8 manifest:encryption-data), i.e. the document is password-protected.
[[nodiscard]] bool isContentEncrypted(const excel::common::ZipPackage& package);

// The ActiveTable item of the first view in settings.xml, as LibreOffice writes it; none
// when there is no such part or item. A damaged settings.xml gives none as well: the
// view settings are not needed to read the cells.
[[nodiscard]] std::optional<std::string> readActiveTable(const excel::common::ZipPackage& package);

} // namespace sw::ods::detail
