// Streams one XML part of a zip package through expat with namespaces resolved, so that
// elements and attributes are matched by namespace URI and local name, whatever prefixes a
// writer chose.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// An attribute of a start tag as ResolvingXmlHandler gets it: its name resolved, its value.
struct XmlAttribute {
    XmlName name;
    const char* value;
};
// The attributes of one start tag, namespace declarations left out.
using XmlAttributes = std::span<const XmlAttribute>;

// The value of the attribute with that namespace URI and local name, or null.
[[nodiscard]] const char* attribute(XmlAttributes attributes, std::string_view uri, std::string_view local);

// The attributes as expat lists them with namespaces resolved ("URI local", value pairs,
// null-terminated), for code written against XmlHandler. The list lives until the next build.
class ExpatAttributeList {
public:
    [[nodiscard]] const char** build(XmlAttributes attributes);

private:
    std::vector<std::string> m_names;
    std::vector<const char*> m_list;
};

// The same events as XmlHandler with the attributes of a start tag as resolved names. The
// parse that feeds it resolves namespace prefixes itself, which costs less than expat's
// resolving for elements with many prefixed attributes (table cells).
class ResolvingXmlHandler {
public:
    virtual ~ResolvingXmlHandler() = default;
    virtual void startElement(const XmlName& name, XmlAttributes attributes) = 0;
    virtual void endElement(const XmlName& name) = 0;
    virtual void characters(std::string_view) {}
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

// The same for a ResolvingXmlHandler, with the same errors; a prefix that no declaration in
// scope binds is "unbound prefix", as expat words it. A part in UTF-8 is read by the
// purpose-built scanner (ResolvingXmlScanner), one in another encoding by expat.
void parsePart(const ZipPackage& package, const std::string& part, ResolvingXmlHandler& handler);
void parseXml(ByteSource& source, const std::string& part, ResolvingXmlHandler& handler);
// The same through expat alone, as parseXml does for parts in encodings other than UTF-8;
// tests compare the scanner with it.
void parseXmlWithExpat(ByteSource& source, const std::string& part, ResolvingXmlHandler& handler);

} // namespace sw::excel::common
