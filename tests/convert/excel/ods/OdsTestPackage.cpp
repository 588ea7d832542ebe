#include "OdsTestPackage.h"

namespace sw::ods::test {

std::string spreadsheetContent(const std::string& tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content"
           " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
           " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
           " office:version=\"1.3\"><office:body><office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

std::string settingsWithActiveTable(const std::string& table)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
           "<config:config-item-set config:name=\"ooo:view-settings\">"
           "<config:config-item config:name=\"VisibleAreaTop\" config:type=\"int\">0</config:config-item>"
           "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
           "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
           "<config:config-item-map-named config:name=\"Tables\"/>"
           "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">" +
           table +
           "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
           "</config:config-item-set></office:settings></office:document-settings>";
}

Parts spreadsheetParts(const std::string& tables, const std::string& activeTable)
{
    Parts parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml", spreadsheetContent(tables)}};
    if (!activeTable.empty())
        parts.emplace_back("settings.xml", settingsWithActiveTable(activeTable));
    return parts;
}

} // namespace sw::ods::test
