#include "convert/excel/common/ResolvingXmlScanner.h"

namespace sw::excel::common {
namespace {

std::string_view uriOf(const XmlScanner::Binding* ns)
{
    return ns ? std::string_view(ns->uri) : std::string_view();
}

} // namespace

void ResolvingXmlScanner::read()
{
    if (run())
        return;
    ReplaySource replay(buffered(), source());
    parseXmlWithExpat(replay, part(), m_handler);
}

uint32_t ResolvingXmlScanner::startElement(std::string_view local, const Binding* ns)
{
    // The handler takes values as C strings: copied, each ended by a null, into one buffer
    // reused tag after tag.
    m_values.clear();
    m_resolved.clear();
    m_offsets.clear();
    for (const Attribute& attribute : attributes()) {
        if (attribute.binding == kDeclaration)
            continue;
        const std::string_view value = decoded(attribute, m_scratch);
        m_resolved.push_back(
            {{attribute.binding >= 0 ? uriOf(&binding(attribute.binding)) : std::string_view(),
              attribute.local},
             nullptr});
        m_offsets.push_back(m_values.size());
        m_values.append(value);
        m_values.push_back('\0');
    }
    // The buffer no longer grows: the values' places are final.
    for (size_t i = 0; i < m_resolved.size(); ++i)
        m_resolved[i].value = m_values.data() + m_offsets[i];
    m_handler.startElement({uriOf(ns), local}, m_resolved);
    stopWhenDone();
    return 0;
}

void ResolvingXmlScanner::endElement(std::string_view local, const Binding* ns, uint32_t)
{
    m_handler.endElement({uriOf(ns), local});
    stopWhenDone();
}

void ResolvingXmlScanner::characters(std::string_view text)
{
    m_handler.characters(text);
    stopWhenDone();
}

} // namespace sw::excel::common
