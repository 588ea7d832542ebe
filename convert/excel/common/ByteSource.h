// A stream of bytes read in pieces, as the part readers take their input: a zip part being
// inflated, or bytes in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sw::excel::common {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; 0 at the end.
    virtual size_t read(char* buffer, size_t size) = 0;
};

// The bytes of a string, which must outlive the source; for tests and small parts. At most
// `piece` bytes come out of each read, so that tests can cut tokens across reads.
//
//   MemorySource source("<worksheet/>");
//   MemorySource trickle("<worksheet/>", 3); // "<wo", "rks", ...
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, size_t piece = SIZE_MAX) : m_bytes(bytes), m_piece(piece) {}
    size_t read(char* buffer, size_t size) override
    {
        const size_t count = std::min({size, m_piece, m_bytes.size()});
        if (count > 0)
            std::memcpy(buffer, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

private:
    std::string_view m_bytes;
    size_t m_piece;
};

// The bytes a reader read before it gave up (`head`), then the rest of `rest`: for handing
// a part on to another reader where the first one stopped reading.
class ReplaySource final : public ByteSource {
public:
    ReplaySource(std::string_view head, ByteSource& rest) : m_head(head), m_rest(rest) {}
    size_t read(char* buffer, size_t size) override
    {
        if (m_head.empty())
            return m_rest.read(buffer, size);
        const size_t n = std::min(size, m_head.size());
        std::memcpy(buffer, m_head.data(), n);
        m_head.remove_prefix(n);
        return n;
    }

private:
    std::string_view m_head;
    ByteSource& m_rest;
};

} // namespace sw::excel::common
