// Many strings in one buffer, each with a 32-bit id: a million strings cost little more
// than their bytes. The readers keep shared strings, inline strings and cell texts in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sw::excel::common {

class StringPool {
public:
    // Stores a copy; ids count up from 0. Throws FileError past 2^32 - 1 strings.
    uint32_t add(std::string_view text);
    // `id` must be below size().
    [[nodiscard]] std::string_view get(uint32_t id) const
    {
        return std::string_view(m_bytes).substr(m_ends[id] - length(id), length(id));
    }
    [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(m_ends.size()); }

private:
    [[nodiscard]] size_t length(uint32_t id) const { return m_ends[id] - (id == 0 ? 0 : m_ends[id - 1]); }

    std::string m_bytes;
    std::vector<uint64_t> m_ends; // end offset of each string in m_bytes
};

} // namespace sw::excel::common
