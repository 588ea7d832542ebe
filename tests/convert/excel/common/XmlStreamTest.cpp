// The resolving XML parse (the purpose-built scanner, with expat behind it for other
// encodings) against hand-written event logs, and against expat's own namespace processing on
// the same documents, whichever way the bytes are cut into pieces.
#include "convert/excel/common/XmlStream.h"
#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace sw::excel::common {
namespace {

std::string describe(const XmlName& name)
{
    return "{" + std::string(name.uri) + "}" + std::string(name.local);
}

// Logs "<{uri}local {uri}attr=value ...>" for a start tag, "</{uri}local>" for an end tag.
class ResolvedLog final : public ResolvingXmlHandler {
public:
    void startElement(const XmlName& name, XmlAttributes attributes) override
    {
        log += "<" + describe(name);
        for (const XmlAttribute& attribute : attributes)
            log += " " + describe(attribute.name) + "=" + attribute.value;
        log += ">";
    }
    void endElement(const XmlName& name) override { log += "</" + describe(name) + ">"; }
    void characters(std::string_view text) override { log += text; }
    std::string log;
};

// The same log from expat's namespace processing.
class ExpatLog final : public XmlHandler {
public:
    void startElement(const XmlName& name, const char** attributes) override
    {
        log += "<" + describe(name);
        for (; *attributes; attributes += 2)
            log += " " + describe(splitXmlName(attributes[0])) + "=" + attributes[1];
        log += ">";
    }
    void endElement(const XmlName& name) override { log += "</" + describe(name) + ">"; }
    void characters(std::string_view text) override { log += text; }
    std::string log;
};

// The log of the resolving parse, or its error; the document is fed `piece` bytes at a time.
std::string resolved(const std::string& xml, size_t piece = 5)
{
    MemorySource source(xml, piece);
    ResolvedLog handler;
    try {
        parseXml(source, "part.xml", handler);
    } catch (const FileError& error) {
        return error.what();
    }
    return handler.log;
}

std::string expat(const std::string& xml)
{
    MemorySource source(xml);
    ExpatLog handler;
    try {
        parseXml(source, "part.xml", handler);
    } catch (const FileError& error) {
        return error.what();
    }
    return handler.log;
}

struct Case {
    const char* what;
    const char* xml;
    const char* log; // or the message that ends the parse
};

const Case kCases[] = {
    {"no namespaces", "<a b='1'><c/></a>", "<{}a {}b=1><{}c></{}c></{}a>"},
    {"prefixed element and attributes", "<t:a xmlns:t='urn:t' xmlns:o='urn:o' t:x='1' o:y='2' z='3'/>",
     "<{urn:t}a {urn:t}x=1 {urn:o}y=2 {}z=3></{urn:t}a>"},
    {"a default namespace applies to elements, not to attributes", "<a xmlns='urn:d' b='1'><c/></a>",
     "<{urn:d}a {}b=1><{urn:d}c></{urn:d}c></{urn:d}a>"},
    {"xmlns='' ends the default namespace", "<a xmlns='urn:d'><b xmlns=''/><c/></a>",
     "<{urn:d}a><{}b></{}b><{urn:d}c></{urn:d}c></{urn:d}a>"},
    {"an inner declaration hides an outer one until its element ends",
     "<p:a xmlns:p='urn:1'><p:b xmlns:p='urn:2' p:x='v'/><p:c p:x='w'/></p:a>",
     "<{urn:1}a><{urn:2}b {urn:2}x=v></{urn:2}b><{urn:1}c {urn:1}x=w></{urn:1}c></{urn:1}a>"},
    {"the xml prefix is bound without a declaration", "<a xml:lang='en'/>",
     "<{}a {http://www.w3.org/XML/1998/namespace}lang=en></{}a>"},
    {"references in values are decoded", "<a b='&lt;&#65;&amp;'/>", "<{}a {}b=<A&></{}a>"},
    {"an undeclared element prefix", "<p:a/>",
     "part part.xml is not well-formed XML (line 1: unbound prefix)"},
    {"an undeclared attribute prefix", "<a>\n<b p:x='1'/></a>",
     "part part.xml is not well-formed XML (line 2: unbound prefix)"},
    {"a prefix used past the element that declared it", "<a><b xmlns:p='urn:p'/><p:c/></a>",
     "part part.xml is not well-formed XML (line 1: unbound prefix)"},
    {"one attribute named twice through two prefixes", "<a xmlns:p='urn:x' xmlns:q='urn:x' p:b='1' q:b='2'/>",
     "part part.xml is not well-formed XML (line 1: duplicate attribute)"},
    {"a prefix declared empty", "<a xmlns:p=''/>",
     "part part.xml is not well-formed XML (line 1: must not undeclare prefix)"},
    {"the xmlns prefix declared", "<a xmlns:xmlns='urn:x'/>",
     "part part.xml is not well-formed XML (line 1: reserved prefix (xmlns) must not be declared or "
     "undeclared)"},
    {"the xml prefix bound elsewhere", "<a xmlns:xml='urn:x'/>",
     "part part.xml is not well-formed XML (line 1: reserved prefix (xml) must not be undeclared or bound "
     "to another namespace name)"},
    {"the xml namespace bound to another prefix", "<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
     "part part.xml is not well-formed XML (line 1: prefix must not be bound to one of the reserved "
     "namespace names)"},
    {"malformed XML", "<a><b></a>", "part part.xml is not well-formed XML (line 1: mismatched tag)"},
    {"an attribute name with two colons, on the line after its tag's start",
     "<a xmlns:p='urn:p'\np:b:c='1'/>",
     "part part.xml is not well-formed XML (line 2: not well-formed (invalid token))"},
    {"an element name that starts with a colon", "<:a/>",
     "part part.xml is not well-formed XML (line 1: not well-formed (invalid token))"},
    {"a DOCTYPE", "<!DOCTYPE a><a/>", "part part.xml contains a DOCTYPE, which workbooks never use"},
    {"text with references, CDATA and line ends, around comments and instructions",
     "<?xml version='1.0' encoding='UTF-8'?><a>x&amp;&#233;\r\ny<!-- c --><?pi "
     "d?><![CDATA[<&>\r]]>\xE2\x82\xAC</a>",
     "<{}a>x&\xC3\xA9\ny<&>\n\xE2\x82\xAC</{}a>"},
    {"attribute values normalised, either quote", "<a b=\"1\t2\r\n3\" c='&quot;'  d = \"'\" />",
     "<{}a {}b=1 2 3 {}c=\" {}d='></{}a>"},
    {"a document in ISO-8859-1",
     "<?xml version='1.0' encoding='ISO-8859-1'?><p:a xmlns:p='urn:p' p:b='\xE9'>\xE9</p:a>",
     "<{urn:p}a {urn:p}b=\xC3\xA9>\xC3\xA9</{urn:p}a>"},
    {"malformed UTF-8", "<a>\xC3(</a>",
     "part part.xml is not well-formed XML (line 1: not well-formed (invalid token))"},
    {"an unclosed root", "<a>\n<b/>", "part part.xml is not well-formed XML (line 2: no element found)"},
};

TEST(XmlStreamTest, ResolvingParseGivesTheNamesAndErrorsOfExpatsNamespaceProcessing)
{
    for (const Case& test : kCases) {
        const std::string xml = test.xml;
        EXPECT_EQ(resolved(xml, xml.size()), test.log) << test.what;
        EXPECT_EQ(resolved(xml, 1), test.log) << test.what << " (read a byte at a time)";
        EXPECT_EQ(resolved(xml), test.log) << test.what << " (read 5 bytes at a time)";
        EXPECT_EQ(expat(xml), test.log) << test.what;
    }
}

TEST(XmlStreamTest, ResolvingParseStopsWhereTheHandlerIsDone)
{
    // Only as far as the first element inside the root, however malformed the rest.
    class FirstChild final : public ResolvingXmlHandler {
    public:
        void startElement(const XmlName& name, XmlAttributes) override
        {
            if (++depth == 2)
                found = std::string(name.local);
        }
        void endElement(const XmlName&) override { --depth; }
        [[nodiscard]] bool done() const override { return !found.empty(); }
        int depth = 0;
        std::string found;
    };
    for (const char* xml :
         {"<r><first/><second></r>", "<?xml version='1.0' encoding='ISO-8859-1'?><r><first/>&bad;"}) {
        MemorySource source(xml, 3);
        FirstChild handler;
        parseXml(source, "part.xml", handler);
        EXPECT_EQ(handler.found, "first") << xml;
    }
}

TEST(XmlStreamTest, ResolvingParseTakesManyDeclarationsAndAttributes)
{
    // A start tag of 5,000 declarations and one of 5,000 attributes, each in its own
    // namespace; then the same attribute named again through a second prefix.
    constexpr int kCount = 5000;
    std::string declarations;
    std::string attributes;
    for (int i = 0; i < kCount; ++i) {
        declarations += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        attributes += " p" + std::to_string(i) + ":a='" + std::to_string(i) + "'";
    }
    const std::string xml = "<r" + declarations + " xmlns:q='urn:4321'><e" + attributes + "/></r>";
    // Whole: expat scans a start tag again for each piece of it that arrives.
    const std::string log = resolved(xml, xml.size());
    EXPECT_EQ(log.substr(0, 8), "<{}r><{}");
    EXPECT_NE(log.find(" {urn:0}a=0 {urn:1}a=1 "), std::string::npos);
    EXPECT_NE(log.find(" {urn:4999}a=4999></{}e></{}r>"), std::string::npos);
    EXPECT_EQ(log, expat(xml));

    const std::string twice =
        "<r" + declarations + " xmlns:q='urn:4321'><e" + attributes + " q:a='again'/></r>";
    EXPECT_EQ(resolved(twice, twice.size()),
              "part part.xml is not well-formed XML (line 1: duplicate attribute)");
    EXPECT_EQ(expat(twice), resolved(twice, twice.size()));

    // The same name twice: reported where it is named again, as expat does.
    const std::string again = "<r" + declarations + "><e" + attributes + "\n p7:a='again'/></r>";
    EXPECT_EQ(resolved(again, again.size()),
              "part part.xml is not well-formed XML (line 2: duplicate attribute)");
    EXPECT_EQ(expat(again), resolved(again, again.size()));
}

} // namespace
} // namespace sw::excel::common
