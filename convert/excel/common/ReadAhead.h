// Reads a byte source on a second thread, a few chunks ahead of its consumer, so that
// inflating a part and parsing it overlap on two cores.
#pragma once

#include "convert/excel/common/ByteSource.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sw::excel::common {

// A ByteSource that hands on the bytes of `source` as a background thread reads them.
// Errors of the source (such as FileError for a damaged part or a zip bomb) are rethrown
// by read() at the point in the stream where they happened. The destructor stops the
// thread; `source` must outlive this object.
//
//   ZipPackage::Reader reader(package, part);
//   ReadAhead ahead(reader);
//   parseXml(ahead, part, handler);
class ReadAhead final : public ByteSource {
public:
    explicit ReadAhead(ByteSource& source, size_t chunkSize = 256 * 1024, size_t chunks = 4);
    ~ReadAhead() override;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    size_t read(char* buffer, size_t size) override;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };
    void produce();

    ByteSource& m_source;
    size_t m_chunkSize;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Chunk> m_free; // chunks the producer may fill
    std::deque<Chunk> m_ready; // filled chunks in order; an empty one marks the end
    std::exception_ptr m_failure;
    bool m_stop = false;
    Chunk m_current; // the chunk being consumed
    size_t m_offset = 0;
    bool m_ended = false;
    std::thread m_thread;
};

// Whether reading a part of `size` bytes pays for a second thread: not on one core, nor for
// a small part, where the thread costs more than it saves.
[[nodiscard]] bool secondThreadPays(uint64_t size);

// Calls `read` with `source`, or with a ReadAhead of it when a second thread pays for `size`
// (what the source will give).
//
//   ZipPackage::Reader reader(package, part);
//   readPossiblyAhead(reader, reader.declaredSize(), [&](ByteSource& bytes) { parseXml(bytes, part, handler);
//   });
template <typename Read> void readPossiblyAhead(ByteSource& source, uint64_t size, Read read)
{
    if (!secondThreadPays(size)) {
        read(source);
        return;
    }
    ReadAhead ahead(source);
    read(static_cast<ByteSource&>(ahead));
}

} // namespace sw::excel::common
