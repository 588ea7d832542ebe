// Streams one XML part of a zip package through expat with namespaces resolved, so that
// elements and attributes are matched by namespace URI and local name, whatever prefixes a
// writer chose.
#pragma once

#include <string>
#include <string_view>

namespace sw::excel::common {

class ByteSource;
class ZipPackage;

// An element or attribute name: the namespace URI (empty when none) and the local name.
struct XmlName {
    std::string_view uri;
    std::string_view local;

    [[nodiscard]] bool is(std::string_view namespaceUri, std::string_view localName) const
    {
        return local == localName && uri == namespaceUri;
    }
};

// Splits a name as expat reports it with namespaces resolved ("URI local", or "local" alone
// when it has no namespace).
[[nodiscard]] XmlName splitXmlName(const char* name);

// The value of the attribute with that namespace URI (empty for none) and local name, or
// null. `attributes` is expat's null-terminated list of name, value pairs.
[[nodiscard]] const char* attribute(const char** attributes, std::string_view uri, std::string_view local);
// The value of an attribute without namespace (such as r="A1" or Id="rId1"), or null.
[[nodiscard]] const char* attribute(const char** attributes, std::string_view name);

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void startElement(const XmlName& name, const char** attributes) = 0;
    virtual void endElement(const XmlName& name) = 0;
    // Text between tags, in pieces; entity and character references are already decoded.
    virtual void characters(std::string_view) {}
    // Checked after each event: true ends the parse early without an error.
    [[nodiscard]] virtual bool done() const { return false; }
};

// Parses `part` of the package, holding only one buffer of it at a time. Throws FileError
// for a missing part, malformed XML or a DOCTYPE (refused: no entity expansion from files);
// exceptions thrown by the handler pass through.
void parsePart(const ZipPackage& package, const std::string& part, XmlHandler& handler);
// The same for bytes from `source`; `part` names them in errors.
//
//   MemorySource source("<sst/>");
//   parseXml(source, "xl/sharedStrings.xml", handler);
void parseXml(ByteSource& source, const std::string& part, XmlHandler& handler);

} // namespace sw::excel::common
