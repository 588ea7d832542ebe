// Reads a byte source on a second thread, a few chunks ahead of its consumer, so that
// inflating a part and parsing it overlap on two cores.
#pragma once

#include "convert/Pipeline.h"
#include "convert/excel/common/ByteSource.h"

#include <cstdint>
#include <memory>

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
    using Chunks = convert::Pipeline<Chunk>;

    // On the reading thread, the only one that touches the source: fills chunks until the
    // source ends or fails.
    static void fill(ByteSource& source, size_t chunkSize, Chunks::Feed& feed);

    // The consumer's: the chunk being consumed, and how far.
    Chunk m_current;
    size_t m_offset = 0;
    bool m_ended = false;
    Chunks m_chunks; // last: its thread stops before the rest goes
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
