#include "convert/excel/common/ReadAhead.h"

#include "convert/Cores.h"

#include <algorithm>
#include <cstring>

namespace sw::excel::common {

bool secondThreadPays(uint64_t size)
{
    constexpr uint64_t kWorthwhileBytes = 4u << 20;
    return size > kWorthwhileBytes && convert::usableCores() > 1;
}

ReadAhead::ReadAhead(ByteSource& source, size_t chunkSize, size_t chunks)
    : m_source(source), m_chunkSize(chunkSize)
{
    for (size_t i = 0; i < chunks; ++i)
        m_free.push_back({std::make_unique_for_overwrite<char[]>(chunkSize), 0});
    m_thread = std::thread([this] { produce(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::produce()
{
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_free.empty(); });
            if (m_stop)
                return;
            chunk = std::move(m_free.back());
            m_free.pop_back();
        }
        chunk.size = 0;
        std::exception_ptr failure;
        try {
            // Fill the chunk: fewer, larger hand-overs.
            while (chunk.size < m_chunkSize) {
                const size_t got = m_source.read(chunk.bytes.get() + chunk.size, m_chunkSize - chunk.size);
                if (got == 0)
                    break;
                chunk.size += got;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const bool last = failure || chunk.size < m_chunkSize;
        {
            const std::lock_guard lock(m_mutex);
            if (chunk.size > 0)
                m_ready.push_back(std::move(chunk));
            if (last) {
                m_failure = failure;
                m_ready.push_back({}); // the end mark
            }
        }
        m_changed.notify_all();
        if (last)
            return;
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
        std::unique_lock lock(m_mutex);
        if (m_current.bytes)
            m_free.push_back(std::move(m_current));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_offset = 0;
        if (!m_current.bytes) {
            m_ended = true;
            if (m_failure)
                std::rethrow_exception(m_failure);
        }
    }
    return done;
}

} // namespace sw::excel::common
