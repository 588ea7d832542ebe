#include "convert/excel/common/NumberFormats.h"

#include "convert/excel/common/ZipPackage.h"

namespace sw::excel::common {

NumberFormats::NumberFormats(uint32_t maxCodes) : m_maxCodes(maxCodes)
{
    intern("General");
}

uint32_t NumberFormats::intern(std::string_view code)
{
    std::string key(code);
    if (const auto found = m_index.find(key); found != m_index.end())
        return found->second;
    if (m_codes.size() >= m_maxCodes)
        throw FileError("its styles use more than " + std::to_string(m_maxCodes) + " number formats");
    const auto index = static_cast<uint32_t>(m_codes.size());
    m_codes.push_back(key);
    m_index.emplace(std::move(key), index);
    return index;
}

void NumberFormats::compileAll(const excel::TextRenderer& renderer)
{
    if (!m_handles.empty())
        return;
    m_compiled.reserve(m_codes.size());
    m_handles.reserve(m_codes.size());
    for (const std::string& code : m_codes) {
        m_compiled.push_back(renderer.compile(code));
        m_handles.push_back({code, m_compiled.back().get()});
    }
}

const excel::FormatHandle& NumberFormats::compiled(uint32_t index, const excel::TextRenderer& renderer)
{
    compileAll(renderer);
    return m_handles[index];
}

} // namespace sw::excel::common
