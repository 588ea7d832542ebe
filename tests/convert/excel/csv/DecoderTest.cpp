// Byte order marks, UTF-16 told by its NUL bytes, UTF-16 and UTF-32 both ways, Windows-1252
// and the UTF-8 check, fed in pieces.
#include "convert/excel/csv/detail/Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw::csv::detail {
namespace {

// Decodes `bytes` after their mark in pieces of `pieceSize`; "(not UTF-8)" when refused.
std::string decodeAll(const std::string& bytes, size_t pieceSize)
{
    const DetectedEncoding detected = detectEncoding(bytes);
    Decoder decoder(detected.encoding);
    std::string out;
    const std::string_view body = std::string_view(bytes).substr(detected.markLength);
    for (size_t at = 0; at < body.size(); at += pieceSize) {
        if (!decoder.decode(body.substr(at, pieceSize), out))
            return "(not UTF-8)";
    }
    if (!decoder.finish(out))
        return "(not UTF-8)";
    return out;
}

std::string windows1252(const std::string& bytes)
{
    Decoder decoder(Encoding::Windows1252);
    std::string out;
    EXPECT_TRUE(decoder.decode(bytes, out));
    EXPECT_TRUE(decoder.finish(out));
    return out;
}

TEST(DecoderTest, TellsTheEncodingByItsMark)
{
    struct Case {
        std::string start;
        Encoding encoding;
        size_t markLength;
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF"
         "a,b",
         Encoding::Utf8, 3},
        {"\xFF\xFE"
         "a\0",
         Encoding::Utf16LE, 2},
        {std::string("\xFE\xFF\0a", 4), Encoding::Utf16BE, 2},
        {std::string("\xFF\xFE\0\0"
                     "a\0\0\0",
                     8),
         Encoding::Utf32LE, 4},
        {std::string("\0\0\xFE\xFF\0\0\0a", 8), Encoding::Utf32BE, 4},
        {std::string("\xFF\xFE\0", 3), Encoding::Utf16LE, 2}, // a UTF-32 mark cut short: UTF-16
        {"a,b", Encoding::Utf8NoMark, 0},
        {"\xEF\xBB", Encoding::Utf8NoMark, 0}, // a mark cut short is no mark
        {std::string("\0\0\xFE", 3), Encoding::Utf8NoMark, 0},
        {"", Encoding::Utf8NoMark, 0},
    };
    for (const Case& c : cases) {
        const DetectedEncoding detected = detectEncoding(c.start);
        EXPECT_EQ(detected.encoding, c.encoding) << c.start;
        EXPECT_EQ(detected.markLength, c.markLength) << c.start;
    }
}

TEST(DecoderTest, TellsUtf16WithoutAMarkByItsNulBytes)
{
    struct Case {
        const char* what;
        std::string start;
        Encoding encoding;
    };
    std::string sixteenUnits; // 15 Latin units and U+4E00, whose low byte is NUL
    for (int i = 0; i < 15; ++i)
        sixteenUnits += std::string("a\0", 2);
    sixteenUnits += std::string("\0\x4E", 2);
    const std::string asciiSample(kDetectionSampleSize, 'a');
    std::string lateUtf16 = asciiSample;
    for (int i = 0; i < 1000; ++i)
        lateUtf16 += std::string("a\0", 2);
    const std::vector<Case> cases = {
        {"ASCII in UTF-16LE", std::string("a\0,\0b\0\r\0\n\0", 10), Encoding::Utf16LE},
        {"ASCII in UTF-16BE", std::string("\0a\0,\0b\0\r\0\n", 10), Encoding::Utf16BE},
        {"half the units Latin: U+20AC and U+4E2D", std::string("a\0\xAC\x20,\0\x2D\x4E", 8),
         Encoding::Utf16LE},
        {"one unit in 16 with a NUL low byte", sixteenUnits, Encoding::Utf16LE},
        {"one unit in 8 with a NUL low byte", sixteenUnits.substr(16), Encoding::Utf8NoMark},
        {"an odd byte count", std::string("a\0b", 3), Encoding::Utf16LE},
        {"mostly outside Latin-1 (U+4E2D U+6587 ,)", std::string("\x2D\x4E\x87\x65,\0", 6),
         Encoding::Utf8NoMark},
        {"UTF-32LE without a mark", std::string("a\0\0\0b\0\0\0", 8), Encoding::Utf8NoMark},
        {"UTF-32BE without a mark", std::string("\0\0\0a\0\0\0b", 8), Encoding::Utf8NoMark},
        {"only NULs", std::string(8, '\0'), Encoding::Utf8NoMark},
        {"one NUL in ASCII text", std::string("ab\0cd,ef", 9), Encoding::Utf8NoMark},
        {"Windows-1252", "caf\xE9,na\xEFve\r\n", Encoding::Utf8NoMark},
        {"UTF-8", "caf\xC3\xA9,\xE2\x82\xAC\r\n", Encoding::Utf8NoMark},
        {"a single byte", "a", Encoding::Utf8NoMark},
        {"NULs only past the sample", lateUtf16, Encoding::Utf8NoMark},
    };
    for (const Case& c : cases) {
        const DetectedEncoding detected = detectEncoding(c.start);
        EXPECT_EQ(detected.encoding, c.encoding) << c.what;
        EXPECT_EQ(detected.markLength, 0u) << c.what;
    }
}

TEST(DecoderTest, DecodesEveryEncodingInPiecesOfAnySize)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string utf8;
    };
    // "é€😀" in each encoding: two, three and four UTF-8 bytes; a surrogate pair in UTF-16.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    const std::vector<Case> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text, text},
        {"UTF-8 without mark", text, text},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\n\0",
                     14),
         text},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0\n", 14), text},
        {"UTF-32LE",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0"
                     "\xE9\0\0\0"
                     "\xAC\x20\0\0"
                     "\x00\xF6\x01\0"
                     "\n\0\0\0",
                     24),
         text},
        {"UTF-32BE",
         std::string("\0\0\xFE\xFF"
                     "\0\0\0a"
                     "\0\0\0\xE9"
                     "\0\0\x20\xAC"
                     "\0\x01\xF6\x00"
                     "\0\0\0\n",
                     24),
         text},
        {"UTF-16LE without a mark", std::string("a\0,\0\xE9\0\n\0", 8), "a,\xC3\xA9\n"},
        {"UTF-16BE without a mark", std::string("\0a\0,\0\xE9\0\n", 8), "a,\xC3\xA9\n"},
        {"UTF-8 with mark: a bad byte becomes U+FFFD",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"UTF-8 with mark: a cut character at the end",
         "\xEF\xBB\xBF"
         "a\xE2\x82",
         "a\xEF\xBF\xBD"},
        {"UTF-16LE: a lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-16LE: a lone low surrogate",
         std::string("\xFF\xFE\x00\xDE"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-16LE: an odd last byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD"},
        {"UTF-16BE: an odd last byte", std::string("\xFE\xFF\0a\0", 5), "a\xEF\xBF\xBD"},
        {"UTF-16LE: a lone high surrogate at the end",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8",
                     6),
         "a\xEF\xBF\xBD"},
        {"UTF-16LE: a lone high surrogate and an odd last byte",
         std::string("\xFF\xFE\x3D\xD8"
                     "b",
                     5),
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-16LE: two high surrogates, then a low one", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"UTF-16BE: a low surrogate before a high one", std::string("\xFE\xFF\xDE\x00\xD8\x3D", 6),
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-32LE: a unit past U+10FFFF",
         std::string("\xFF\xFE\0\0\0\0\x11\0"
                     "a\0\0\0",
                     12),
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-32LE: a unit of all ones", std::string("\xFF\xFE\0\0\xFF\xFF\xFF\xFF", 8), "\xEF\xBF\xBD"},
        {"UTF-32BE: a surrogate pair is two surrogates",
         std::string("\0\0\xFE\xFF\0\0\xD8\x3D\0\0\xDE\x00", 12), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-32LE: a last unit cut short",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0"
                     "b\0\0",
                     11),
         "a\xEF\xBF\xBD"},
        {"no mark, a Windows-1252 byte", "caf\xE9", "(not UTF-8)"},
        {"no mark, an overlong form", "\xC0\xAF", "(not UTF-8)"},
        {"no mark, an encoded surrogate", "\xED\xA0\x80", "(not UTF-8)"},
        {"no mark, past U+10FFFF", "\xF4\x90\x80\x80", "(not UTF-8)"},
        {"no mark, a character cut at the end", "ab\xE2\x82", "(not UTF-8)"},
    };
    for (const Case& c : cases) {
        for (const size_t pieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{1000}})
            EXPECT_EQ(decodeAll(c.bytes, pieceSize), c.utf8) << c.what << ", pieces of " << pieceSize;
    }
}

TEST(DecoderTest, Windows1252CoversItsOwnRangeAndLatin1)
{
    EXPECT_EQ(windows1252("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(windows1252("\x80 \x8A\x9F"), "\xE2\x82\xAC \xC5\xA0\xC5\xB8"); // € Š Ÿ
    EXPECT_EQ(windows1252("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D");         // “q”
    EXPECT_EQ(windows1252("\x81\xA0\xFF"), "\xC2\x81\xC2\xA0\xC3\xBF");       // undefined 0x81 stays U+0081
}

} // namespace
} // namespace sw::csv::detail
