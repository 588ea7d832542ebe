// Parts of a zip package come out byte for byte, deflated or stored, whatever the read sizes;
// a damaged deflated part fails with its reason instead of handing on wrong bytes.
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/common/ReadErrors.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace sw::excel::common {
namespace {

// All the bytes of a part, read `piece` bytes at a time.
std::string readPart(const std::string& path, const std::string& part, size_t piece)
{
    const ZipPackage package(path);
    ZipPackage::Reader reader(package, part);
    std::string out;
    std::string buffer(piece, '\0');
    while (const size_t got = reader.read(buffer.data(), piece))
        out.append(buffer.data(), got);
    return out;
}

// Letters and spaces that compress to about half: 600 KB take several compressed pieces.
std::string varied(size_t size)
{
    std::mt19937 random(7);
    std::string text(size, ' ');
    for (char& c : text)
        c = static_cast<char>(random() % 4 == 0 ? ' ' : 'a' + random() % 26);
    return text;
}

TEST(ZipPackageTest, PartsComeOutWholeInAnyReadSize)
{
    const sw::test::TempDir dir;
    const std::string path = dir.file("book.zip");
    const std::string large = varied(600 * 1024);
    const std::string repetitive = std::string(3 << 20, 'x') + "end";
    sw::test::writeZip(path,
                       {{"large.xml", large},
                        {"repetitive.xml", repetitive},
                        {"stored.xml", "kept as is"},
                        {"empty.xml", ""}},
                       {"stored.xml"});
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
        EXPECT_EQ(readPart(path, "large.xml", piece), large) << "pieces of " << piece;
        EXPECT_EQ(readPart(path, "stored.xml", piece), "kept as is") << "pieces of " << piece;
        EXPECT_EQ(readPart(path, "empty.xml", piece), "") << "pieces of " << piece;
    }
    EXPECT_EQ(readPart(path, "repetitive.xml", 1 << 16), repetitive);
}

// Overwrites 4 bytes at `offset` of the entry's header (local and central) with `value`.
void patchHeaders(std::string& zip, size_t localOffset, size_t centralOffset, uint32_t value)
{
    const size_t local = zip.find("PK\x03\x04");
    const size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    std::memcpy(zip.data() + local + localOffset, &value, sizeof value);
    std::memcpy(zip.data() + central + centralOffset, &value, sizeof value);
}

uint32_t headerField(const std::string& zip, size_t centralOffset)
{
    uint32_t value = 0;
    std::memcpy(&value, zip.data() + zip.find("PK\x01\x02") + centralOffset, sizeof value);
    return value;
}

TEST(ZipPackageTest, ADamagedDeflatedPartFailsWithItsReason)
{
    const sw::test::TempDir dir;
    const std::string source = dir.file("source.zip");
    sw::test::writeZip(source, {{"p.xml", varied(100 * 1024)}});
    std::ifstream in(source, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    // Header fields: CRC-32 at 14 (local) and 16 (central), compressed size at 18 and 20,
    // inflated size at 22 and 24; the deflated bytes follow the 30-byte local header and name.
    const size_t data = good.find("PK\x03\x04") + 30 + 5;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string reason;
    };
    const Case cases[] = {
        {"a wrong CRC", [](std::string& zip) { patchHeaders(zip, 14, 16, headerField(zip, 16) ^ 1); },
         "(CRC error)"},
        {"compressed bytes cut short",
         [](std::string& zip) { patchHeaders(zip, 18, 20, headerField(zip, 20) / 2); },
         "(Premature end of file)"},
        {"an inflated size larger than the bytes",
         [](std::string& zip) { patchHeaders(zip, 22, 24, headerField(zip, 24) + 1); },
         "(Zip archive inconsistent)"},
        {"a block type no deflate stream has", [&](std::string& zip) { zip[data] = static_cast<char>(0x07); },
         "(Compressed data invalid)"},
    };
    for (const Case& c : cases) {
        std::string zip = good;
        c.damage(zip);
        const std::string path = dir.write("damaged.zip", zip);
        try {
            (void)readPart(path, "p.xml", 4096);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "part p.xml is damaged " + c.reason) << c.what;
        }
    }
}

} // namespace
} // namespace sw::excel::common
