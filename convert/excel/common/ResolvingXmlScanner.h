// The purpose-built XML scanner feeding a ResolvingXmlHandler: the events expat would give
// with namespaces resolved, several times faster than expat on the large content parts of
// spreadsheet documents. parseXml uses it for a ResolvingXmlHandler; a reader derives from
// it to take its hottest element in one go (XmlScanner::fastElement).
#pragma once

#include "convert/excel/common/XmlScanner.h"
#include "convert/excel/common/XmlStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace sw::excel::common {

//   ResolvingXmlScanner scanner(reader, "content.xml", handler);
//   scanner.read();
class ResolvingXmlScanner : public XmlScanner {
public:
    ResolvingXmlScanner(ByteSource& source, const std::string& part, ResolvingXmlHandler& handler)
        : XmlScanner(source, part), m_handler(handler)
    {
    }

    // Reads the part as run() does; a part in another encoding than UTF-8 goes to expat
    // (parseXmlWithExpat), from its first byte.
    void read();

protected:
    // Ends the read when the handler has all it wants.
    void stopWhenDone()
    {
        if (m_handler.done())
            stop();
    }

private:
    uint32_t startElement(std::string_view local, const Binding* ns) override;
    void endElement(std::string_view local, const Binding* ns, uint32_t kept) override;
    [[nodiscard]] bool capturing() const override { return true; }
    void characters(std::string_view text) override;

    ResolvingXmlHandler& m_handler;
    std::vector<XmlAttribute> m_resolved;
    std::string m_values;          // the attribute values, each ended by a null
    std::vector<size_t> m_offsets; // of each value in m_values
    std::string m_scratch;
};

} // namespace sw::excel::common
