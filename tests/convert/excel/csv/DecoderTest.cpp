// Byte order marks, UTF-16 both ways, Windows-1252 and the UTF-8 check, fed in pieces.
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
        {"\xEF\xBB\xBF" "a,b", Encoding::Utf8, 3},
        {"\xFF\xFE" "a\0", Encoding::Utf16LE, 2},
        {std::string("\xFE\xFF\0a", 4), Encoding::Utf16BE, 2},
        {"a,b", Encoding::Utf8NoMark, 0},
        {"\xEF\xBB", Encoding::Utf8NoMark, 0}, // a mark cut short is no mark
        {"", Encoding::Utf8NoMark, 0},
    };
    for (const Case& c : cases) {
        const DetectedEncoding detected = detectEncoding(c.start);
        EXPECT_EQ(detected.encoding, c.encoding) << c.start;
        EXPECT_EQ(detected.markLength, c.markLength) << c.start;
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
        {"UTF-16LE", std::string("\xFF\xFE" "a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\n\0", 14), text},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0\n", 14), text},
        {"UTF-8 with mark: a bad byte becomes U+FFFD", "\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"UTF-8 with mark: a cut character at the end", "\xEF\xBB\xBF" "a\xE2\x82", "a\xEF\xBF\xBD"},
        {"UTF-16LE: a lone high surrogate", std::string("\xFF\xFE\x3D\xD8" "a\0", 6), "\xEF\xBF\xBD" "a"},
        {"UTF-16LE: a lone low surrogate", std::string("\xFF\xFE\x00\xDE" "a\0", 6), "\xEF\xBF\xBD" "a"},
        {"UTF-16LE: an odd last byte", std::string("\xFF\xFE" "a\0b", 5), "a\xEF\xBF\xBD"},
        {"no mark, a Windows-1252 byte", "caf\xE9", "(not UTF-8)"},
        {"no mark, an overlong form", "\xC0\xAF", "(not UTF-8)"},
        {"no mark, an encoded surrogate", "\xED\xA0\x80", "(not UTF-8)"},
        {"no mark, past U+10FFFF", "\xF4\x90\x80\x80", "(not UTF-8)"},
        {"no mark, a character cut at the end", "ab\xE2\x82", "(not UTF-8)"},
    };
    for (const Case& c : cases) {
        for (const size_t pieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}})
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
