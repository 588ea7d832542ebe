#include "convert/excel/xlsb/detail/Package.h"

#include "convert/excel/common/XmlStream.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace sw::xlsb::detail {
namespace {

using excel::common::FileError;
using excel::common::XmlHandler;
using excel::common::XmlName;

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Relationship elements are matched by local name: writers put them in the package
// relationships namespace, and nothing else in a .rels part is called so.
const char* plainAttribute(const char** attributes, std::string_view local)
{
    return excel::common::attribute(attributes, "", local);
}

class RelationshipsHandler final : public XmlHandler {
public:
    RelationshipsHandler(std::string_view source, std::vector<Relationship>& out) : m_source(source), m_out(out) {}

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.local != "Relationship")
            return;
        const char* id = plainAttribute(attributes, "Id");
        const char* type = plainAttribute(attributes, "Type");
        const char* target = plainAttribute(attributes, "Target");
        const char* mode = plainAttribute(attributes, "TargetMode");
        if (!id || !type || !target)
            return;
        Relationship relationship{id, type, {}, mode && std::string_view(mode) == "External"};
        relationship.target = relationship.external ? std::string(target) : resolveTarget(m_source, target);
        m_out.push_back(std::move(relationship));
    }
    void endElement(const XmlName&) override {}

private:
    std::string_view m_source;
    std::vector<Relationship>& m_out;
};

// Finds the Override whose content type is a binary workbook's (MS-XLSB 2.1.1 names
// application/vnd.ms-excel.sheet.binary.macroEnabled.main).
class ContentTypesHandler final : public XmlHandler {
public:
    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.local != "Override" || !part.empty())
            return;
        const char* type = plainAttribute(attributes, "ContentType");
        const char* partName = plainAttribute(attributes, "PartName");
        if (type && partName && std::string_view(type) == "application/vnd.ms-excel.sheet.binary.macroEnabled.main")
            part = resolveTarget("", partName);
    }
    void endElement(const XmlName&) override {}

    std::string part;
};

std::string relationshipsPartOf(std::string_view sourcePart)
{
    const size_t slash = sourcePart.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : sourcePart.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? sourcePart : sourcePart.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

std::string_view typeName(std::string_view type)
{
    const size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target)
{
    std::string path;
    if (!target.empty() && target.front() == '/') {
        path = percentDecoded(target.substr(1));
    } else {
        const size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            path = std::string(sourcePart.substr(0, slash + 1));
        path += percentDecoded(target);
    }
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.empty())
                throw FileError("relationship target \"" + std::string(target) + "\" leads outside the package");
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) {
        if (!resolved.empty())
            resolved += '/';
        resolved += segment;
    }
    return resolved;
}

Package::Package(const std::string& path, excel::common::InflateLimits limits) : m_zip(path, limits)
{
    // ZipPackage has opened the file already, so a failure here is unexpected; names are
    // listed from a second handle because ZipPackage compares names exactly.
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive)
        throw FileError("its zip directory cannot be read a second time");
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (name)
            m_names.emplace(lowerCase(name), name);
    }
}

std::optional<std::string> Package::find(std::string_view part) const
{
    const auto found = m_names.find(lowerCase(part));
    if (found == m_names.end())
        return std::nullopt;
    return found->second;
}

std::vector<Relationship> Package::relationships(std::string_view sourcePart) const
{
    std::vector<Relationship> relationships;
    const auto part = find(relationshipsPartOf(sourcePart));
    if (!part)
        return relationships;
    RelationshipsHandler handler(sourcePart, relationships);
    excel::common::parsePart(m_zip, *part, handler);
    return relationships;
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
