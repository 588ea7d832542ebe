#include "convert/excel/xlsb/detail/Package.h"

#include "convert/excel/common/XmlStream.h"

namespace sw::xlsb::detail {
namespace {

using excel::common::attribute;
using excel::common::FileError;
using excel::common::XmlHandler;
using excel::common::XmlName;

// Finds the Override whose content type is a binary workbook's (MS-XLSB 2.1.1 names
// application/vnd.ms-excel.sheet.binary.macroEnabled.main).
class ContentTypesHandler final : public XmlHandler {
public:
    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.local != "Override" || !part.empty())
            return;
        const char* type = attribute(attributes, "ContentType");
        const char* partName = attribute(attributes, "PartName");
        if (type && partName &&
            std::string_view(type) == "application/vnd.ms-excel.sheet.binary.macroEnabled.main")
            part = resolveTarget("", partName);
    }
    void endElement(const XmlName&) override {}

    std::string part;
};

} // namespace

Package::Package(const std::string& path, excel::common::InflateLimits limits)
    : m_zip(path, limits, excel::common::PartNames::AnyCase)
{
}

std::optional<std::string> Package::find(std::string_view part) const
{
    return m_zip.storedName(std::string(part));
}

std::vector<Relationship> Package::relationships(std::string_view sourcePart) const
{
    return excel::common::readRelationships(m_zip, sourcePart);
}

std::string Package::mainPart() const
{
    for (const Relationship& relationship : relationships("")) {
        if (typeName(relationship.type) == "officeDocument" && !relationship.external)
            return relationship.target;
    }
    if (const auto types = find("[Content_Types].xml")) {
        ContentTypesHandler handler;
        excel::common::parsePart(m_zip, *types, handler);
        if (!handler.part.empty())
            return handler.part;
    }
    if (contains("xl/workbook.bin"))
        return "xl/workbook.bin";
    throw FileError("it has no workbook part");
}

} // namespace sw::xlsb::detail
