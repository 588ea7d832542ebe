// Streams one XML part of the package through expat with namespaces resolved, so prefixes
// (x:, none, ...) and the Transitional and Strict namespace URIs all read alike.
#pragma once

#include <string>
#include <string_view>

namespace sw::xlsx::detail {

class ByteSource;
class Package;

// An element or attribute name: the namespace URI (empty when none) and the local name.
struct XmlName {
    std::string_view uri;
    std::string_view local;
};

// SpreadsheetML main namespace, Transitional or Strict (ECMA-376 Part 1, 18; Strict in
// ISO/IEC 29500 uses purl.oclc.org URIs).
[[nodiscard]] bool isSpreadsheetNamespace(std::string_view uri);
// True when `name` is element `local` of the SpreadsheetML main namespace.
[[nodiscard]] bool isSpreadsheet(const XmlName& name, std::string_view local);

// The value of an attribute without namespace (such as r="A1"), or null.
[[nodiscard]] const char* attribute(const char** attributes, std::string_view name);
// The value of the relationship id attribute (r:id in either namespace URI), or null.
[[nodiscard]] const char* relationshipId(const char** attributes);
// True for "1" and "true", the xsd:boolean forms of true.
[[nodiscard]] bool isTrue(const char* value);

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
void parsePart(const Package& package, const std::string& part, XmlHandler& handler);
// The same for bytes from `source`; `part` names them in errors.
void parseXml(ByteSource& source, const std::string& part, XmlHandler& handler);

} // namespace sw::xlsx::detail
