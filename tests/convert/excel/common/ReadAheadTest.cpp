// The read-ahead source: the same bytes in the same order whatever the chunk and read sizes,
// the source's errors passed on where they happened, and a stop before the end.
#include "convert/excel/common/ReadAhead.h"
#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace sw::excel::common {
namespace {

// All the bytes of `source`, read `piece` bytes at a time.
std::string drain(ByteSource& source, size_t piece)
{
    std::string out;
    std::string buffer(piece, '\0');
    while (const size_t got = source.read(buffer.data(), piece))
        out.append(buffer.data(), got);
    return out;
}

TEST(ReadAheadTest, HandsOnEveryByteInOrder)
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>('a' + i * 7 % 26);
    struct Sizes {
        size_t sourcePiece; // most bytes the source gives a read
        size_t chunk;
        size_t chunks;
        size_t readPiece; // bytes the consumer asks for
    };
    for (const Sizes sizes : {Sizes{1, 7, 3, 5}, Sizes{100, 7, 1, 1000}, Sizes{13, 4096, 4, 3},
                              Sizes{5000, 5000, 2, 5000}, Sizes{64, 64, 2, 64}}) {
        MemorySource memory(bytes, sizes.sourcePiece);
        ReadAhead ahead(memory, sizes.chunk, sizes.chunks);
        EXPECT_EQ(drain(ahead, sizes.readPiece), bytes)
            << sizes.sourcePiece << " " << sizes.chunk << " " << sizes.chunks << " " << sizes.readPiece;
    }
    MemorySource empty("");
    ReadAhead ahead(empty, 7, 2);
    EXPECT_EQ(drain(ahead, 10), "");
}

TEST(ReadAheadTest, PassesOnTheSourcesErrorAfterTheBytesBeforeIt)
{
    // A source that fails after 100 bytes, as a damaged part does while inflating.
    class FailingSource final : public ByteSource {
    public:
        size_t read(char* buffer, size_t size) override
        {
            if (m_given >= 100)
                throw FileError("part p is damaged (test)");
            const size_t n = std::min<size_t>(size, 3);
            std::memset(buffer, 'x', n);
            m_given += n;
            return n;
        }

    private:
        size_t m_given = 0;
    };
    FailingSource failing;
    ReadAhead ahead(failing, 16, 2);
    std::string got;
    char buffer[10];
    try {
        for (;;) {
            const size_t n = ahead.read(buffer, sizeof buffer);
            ASSERT_NE(n, 0u) << "the end came without the error";
            got.append(buffer, n);
        }
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "part p is damaged (test)");
    }
    EXPECT_EQ(got, std::string(102, 'x')); // the source gave 3 bytes a read
}

TEST(ReadAheadTest, StopsWhenItsReaderStopsEarly)
{
    const std::string bytes(100000, 'b');
    MemorySource memory(bytes, 10);
    ReadAhead ahead(memory, 64, 2);
    char buffer[5];
    EXPECT_EQ(ahead.read(buffer, sizeof buffer), 5u);
    // The destructor ends the thread, which waits for a free chunk.
}

} // namespace
} // namespace sw::excel::common
