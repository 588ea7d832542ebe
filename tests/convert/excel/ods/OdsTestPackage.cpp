#include "OdsTestPackage.h"

#include <zip.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <variant>

namespace sw::ods::test {

void writeZip(const std::filesystem::path& path, const Parts& parts)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
        if (name == "mimetype")
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("sw_ods_test_" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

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

std::string TestRenderer::render(const excel::CellValue& value, std::string_view formatCode,
                                 excel::DateSystem) const
{
    std::string text;
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", *number);
        text = buffer;
    } else if (const auto* string = std::get_if<std::string>(&value)) {
        text = *string;
    } else if (const auto* boolean = std::get_if<bool>(&value)) {
        text = *boolean ? "TRUE" : "FALSE";
    } else if (const auto* error = std::get_if<excel::ErrorCode>(&value)) {
        text = error->code;
    }
    if (formatCode != "General")
        text += "|" + std::string(formatCode);
    return text;
}

} // namespace sw::ods::test
