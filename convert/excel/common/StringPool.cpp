#include "convert/excel/common/StringPool.h"

#include "convert/excel/common/ReadErrors.h"

#include <limits>

namespace sw::excel::common {

uint32_t StringPool::add(std::string_view text)
{
    if (m_ends.size() >= std::numeric_limits<uint32_t>::max())
        throw FileError("it holds more than 4294967295 strings");
    m_bytes.append(text);
    m_ends.push_back(m_bytes.size());
    return static_cast<uint32_t>(m_ends.size() - 1);
}

} // namespace sw::excel::common
