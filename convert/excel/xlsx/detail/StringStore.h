// All strings of one workbook (shared strings first, then inline ones), packed into large
// blocks so that a million strings cost little more than their bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace sw::xlsx::detail {

class StringStore {
public:
    // Stores a copy; returns its id (ids count up from 0). Throws FileError past 2^32-1
    // strings or for a string over 2 GiB.
    uint32_t add(std::string_view text);
    // `id` must have come from add.
    [[nodiscard]] std::string_view get(uint32_t id) const;
    [[nodiscard]] size_t size() const { return m_locations.size(); }

private:
    static constexpr size_t kBlockSize = size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = kBlockSize;        // bytes used in the last block
    std::vector<uint64_t> m_locations; // block index << 32 | offset; a varint length leads
};

} // namespace sw::xlsx::detail
