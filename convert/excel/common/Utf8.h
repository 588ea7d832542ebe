// Small text helpers the readers share: UTF-8 encoding of a code point and hex digits.
#pragma once

#include <cstddef>
#include <string>

namespace sw::excel::common {

// Writes code point `c` (at most 0x10FFFF) as UTF-8 to `out`, which has room for 4 bytes,
// and returns how many bytes it wrote. Surrogates are encoded as they are; callers that must
// not produce them replace them first.
//
//   char bytes[4];
//   encodeUtf8(0x20AC, bytes); // 3: "\xE2\x82\xAC" (the euro sign)
inline size_t encodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Appends code point `c` as encodeUtf8 writes it.
//
//   appendUtf8(out, 0x20AC); // appends "\xE2\x82\xAC" (the euro sign)
inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    char bytes[4];
    out.append(bytes, encodeUtf8(c, bytes));
}

// The value of hex digit `c` (either case), or -1.
[[nodiscard]] inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace sw::excel::common
