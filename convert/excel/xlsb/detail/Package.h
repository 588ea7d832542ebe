// The zip package of a binary workbook: part names looked up without regard to ASCII case
// (as the Open Packaging Conventions compare them), the relationships of the package and of
// its parts, and the workbook part that the package names.
#pragma once

#include "convert/excel/common/ZipPackage.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sw::xlsb::detail {

struct Relationship {
    std::string id;
    std::string type;   // the full type URI
    std::string target; // a part name resolved against the source part, without leading "/"
    bool external = false;
};

// The last segment of a type URI: "worksheet" for ".../relationships/worksheet".
[[nodiscard]] std::string_view typeName(std::string_view type);

// Resolves a relationship target against the folder of `sourcePart`: "/xl/a.bin" from the
// root, "worksheets/s.bin" and "../x.bin" relative to it; "%20"-style escapes decoded.
// Throws FileError when ".." climbs above the root.
[[nodiscard]] std::string resolveTarget(std::string_view sourcePart, std::string_view target);

class Package {
public:
    // Opens the zip file and lists its part names. Throws excel::ServerError for a missing or
    // unreadable file and FileError when it is not a zip file.
    explicit Package(const std::string& path, excel::common::InflateLimits limits = {});

    [[nodiscard]] const std::string& path() const { return m_zip.path(); }
    [[nodiscard]] const excel::common::ZipPackage& zip() const { return m_zip; }
    // The stored name of `part`, compared without regard to ASCII case; none when missing.
    [[nodiscard]] std::optional<std::string> find(std::string_view part) const;
    [[nodiscard]] bool contains(std::string_view part) const { return find(part).has_value(); }

    // The relationships of `sourcePart` ("" for the package); none without a .rels part.
    [[nodiscard]] std::vector<Relationship> relationships(std::string_view sourcePart) const;

    // The workbook part: the target of the package's officeDocument relationship, else the
    // part that [Content_Types].xml overrides with a binary workbook content type, else
    // xl/workbook.bin. Throws FileError when there is none.
    [[nodiscard]] std::string mainPart() const;

private:
    excel::common::ZipPackage m_zip;
    std::unordered_map<std::string, std::string> m_names; // lower case -> stored name
};

} // namespace sw::xlsb::detail
