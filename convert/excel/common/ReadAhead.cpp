#include "convert/excel/common/ReadAhead.h"

#include "convert/Cores.h"

#include <algorithm>
#include <cstring>

namespace sw::excel::common {

bool secondThreadPays(uint64_t size)
{
    constexpr uint64_t kWorthwhileBytes = 4u << 20;
    return size > kWorthwhileBytes && convert::threadBudget() > 1;
}

ReadAhead::ReadAhead(ByteSource& source, size_t chunkSize, size_t chunks)
    : m_chunks(chunks, [&source, chunkSize](Chunks::Feed& feed) { fill(source, chunkSize, feed); })
{
}

ReadAhead::~ReadAhead() = default;

void ReadAhead::fill(ByteSource& source, size_t chunkSize, Chunks::Feed& feed)
{
    for (;;) {
        std::optional<Chunks::Slot> slot = feed.claim();
        if (!slot)
            return; // stopped by the consumer
        Chunk& chunk = slot->item;
        if (!chunk.bytes)
            chunk.bytes = std::make_unique_for_overwrite<char[]>(chunkSize);
        chunk.size = 0;
        // Fill the chunk: fewer, larger hand-overs. The source's failure follows the bytes
        // it gave before.
        std::exception_ptr failure;
        try {
            while (chunk.size < chunkSize) {
                const size_t got = source.read(chunk.bytes.get() + chunk.size, chunkSize - chunk.size);
                if (got == 0)
                    break;
                chunk.size += got;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const bool last = failure || chunk.size < chunkSize;
        // The exception goes with the chunk: this thread keeps no hold of it.
        feed.deliver(std::move(*slot), std::move(failure));
        if (last)
            return; // the stream ends after this chunk
    }
}

size_t ReadAhead::read(char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size && !m_ended) {
        if (m_current.bytes && m_offset < m_current.size) {
            const size_t n = std::min(size - done, m_current.size - m_offset);
            std::memcpy(buffer + done, m_current.bytes.get() + m_offset, n);
            m_offset += n;
            done += n;
            continue;
        }
        if (done > 0)
            break; // hand on what there is rather than wait
        if (m_current.bytes)
            m_chunks.recycle(std::move(m_current));
        m_offset = 0;
        std::optional<Chunk> next;
        try {
            next = m_chunks.next();
        } catch (...) {
            m_current = {};
            m_ended = true;
            throw;
        }
        if (!next) {
            m_current = {};
            m_ended = true;
            break;
        }
        m_current = std::move(*next);
    }
    return done;
}

} // namespace sw::excel::common
