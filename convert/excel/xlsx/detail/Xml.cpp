#include "convert/excel/xlsx/detail/Xml.h"

#include <cstring>

namespace sw::xlsx::detail {

ZipPackage openPackage(const std::string& path)
{
    return ZipPackage(path, {}, excel::common::PartNames::AnyCase);
}

bool isSpreadsheetNamespace(std::string_view uri)
{
    return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool isSpreadsheet(const XmlName& name, std::string_view local)
{
    return name.local == local && isSpreadsheetNamespace(name.uri);
}

const char* relationshipId(const char** attributes)
{
    for (; *attributes; attributes += 2) {
        const std::string_view full(*attributes);
        const size_t space = full.rfind(' ');
        if (space == std::string_view::npos || full.substr(space + 1) != "id")
            continue;
        const std::string_view uri = full.substr(0, space);
        if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
            uri == "http://purl.oclc.org/ooxml/officeDocument/relationships")
            return attributes[1];
    }
    return nullptr;
}

bool isTrue(const char* value)
{
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

} // namespace sw::xlsx::detail
