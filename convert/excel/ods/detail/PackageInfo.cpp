#include "convert/excel/ods/detail/PackageInfo.h"

#include "convert/excel/common/XmlStream.h"
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/ods/detail/Namespaces.h"

namespace sw::ods::detail {
namespace {

using excel::common::XmlName;

class ManifestHandler final : public excel::common::XmlHandler {
public:
    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.is(kManifestNs, "file-entry")) {
            const char* path = excel::common::attribute(attributes, kManifestNs, "full-path");
            m_inContentEntry = path && std::string_view(path) == "content.xml";
        } else if (name.is(kManifestNs, "encryption-data") && m_inContentEntry) {
            encrypted = true;
        }
    }
    void endElement(const XmlName& name) override
    {
        if (name.is(kManifestNs, "file-entry"))
            m_inContentEntry = false;
    }
    [[nodiscard]] bool done() const override { return encrypted; }

    bool encrypted = false;

private:
    bool m_inContentEntry = false;
};

// <config:config-item config:name="ActiveTable" config:type="string">Sheet2</config:config-item>
// in the first entry of the "Views" map of the ooo:view-settings set.
class SettingsHandler final : public excel::common::XmlHandler {
public:
    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.is(kConfigNs, "config-item")) {
            const char* itemName = excel::common::attribute(attributes, kConfigNs, "name");
            m_inActiveTable = itemName && std::string_view(itemName) == "ActiveTable";
            if (m_inActiveTable)
                activeTable.emplace();
        }
    }
    void endElement(const XmlName& name) override
    {
        if (m_inActiveTable && name.is(kConfigNs, "config-item")) {
            m_inActiveTable = false;
            m_done = true;
        }
    }
    void characters(std::string_view text) override
    {
        if (m_inActiveTable)
            activeTable->append(text);
    }
    [[nodiscard]] bool done() const override { return m_done; }

    std::optional<std::string> activeTable;

private:
    bool m_inActiveTable = false;
    bool m_done = false;
};

} // namespace

bool hasSpreadsheetMediaType(const excel::common::ZipPackage& package)
{
    if (!package.contains("mimetype"))
        return false;
    const std::string type = package.readStart("mimetype", 100);
    return type == "application/vnd.oasis.opendocument.spreadsheet" ||
           type == "application/vnd.oasis.opendocument.spreadsheet-template";
}

bool isContentEncrypted(const excel::common::ZipPackage& package)
{
    if (!package.contains("META-INF/manifest.xml"))
        return false;
    ManifestHandler handler;
    excel::common::parsePart(package, "META-INF/manifest.xml", handler);
    return handler.encrypted;
}

std::optional<std::string> readActiveTable(const excel::common::ZipPackage& package)
{
    if (!package.contains("settings.xml"))
        return std::nullopt;
    SettingsHandler handler;
    try {
        excel::common::parsePart(package, "settings.xml", handler);
    } catch (const excel::common::FileError&) {
        return std::nullopt;
    }
    return handler.activeTable;
}

} // namespace sw::ods::detail
