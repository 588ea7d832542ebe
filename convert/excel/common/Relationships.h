// Package relationships (ECMA-376-2, 9.3): which part a workbook or sheet refers to, in
// the Office Open XML packages (.xlsx and .xlsb alike).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::excel::common {

class ZipPackage;

struct Relationship {
    std::string id;
    std::string type;   // the full type URI
    std::string target; // a part name resolved against the source part, without leading "/"
    bool external = false;
};

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for "" (the package).
[[nodiscard]] std::string relationshipsPartOf(std::string_view sourcePart);

// Resolves a relationship target: "/xl/a.xml" from the package root, "worksheets/s.xml" or
// "../x.xml" against the folder of `sourcePart`; "%20"-style escapes are decoded. Throws
// FileError when ".." climbs above the root.
[[nodiscard]] std::string resolveTarget(std::string_view sourcePart, std::string_view target);

// The last segment of a type URI: "worksheet" for both the Transitional
// ".../2006/relationships/worksheet" and the Strict ".../relationships/worksheet".
[[nodiscard]] std::string_view typeName(std::string_view type);

// The relationships of `sourcePart` ("" for the package); none when it has no .rels part.
[[nodiscard]] std::vector<Relationship> readRelationships(const ZipPackage& package,
                                                          std::string_view sourcePart);

// The part of the sheet that a workbook part lists as `sheetName` with relationship
// `relationshipId` among its `relationships` (by id): none for a chart, dialog or macro sheet,
// which keeps its tab but holds no cells. Throws FileError for an id the relationships lack.
[[nodiscard]] std::optional<std::string>
worksheetPartOf(const std::map<std::string, Relationship>& relationships, const std::string& sheetName,
                const std::string& relationshipId);

} // namespace sw::excel::common
