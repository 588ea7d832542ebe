// The zip package of a binary workbook: part names looked up without regard to ASCII case
// (as the Open Packaging Conventions compare them), the relationships of the package and of
// its parts, and the workbook part that the package names.
#pragma once

#include "convert/excel/common/Relationships.h"
#include "convert/excel/common/ZipPackage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::xlsb::detail {

using excel::common::Relationship;
using excel::common::resolveTarget;
using excel::common::typeName;

class Package {
public:
    // Opens the zip file. Throws excel::ServerError for a missing or unreadable file and
    // FileError when it is not a zip file.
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
};

} // namespace sw::xlsb::detail
