// Turns the bytes of a text file into UTF-8, piece by piece: the encoding is told by a byte
// order mark, else by whether the bytes are valid UTF-8, else it is Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sw::csv::detail {

enum class Encoding {
    Utf8,        // after a byte order mark: invalid bytes become U+FFFD
    Utf8NoMark,  // no mark: invalid bytes mean the file is not UTF-8 after all
    Utf16LE,
    Utf16BE,
    Windows1252,
};

struct DetectedEncoding {
    Encoding encoding;
    size_t markLength; // bytes of the byte order mark to skip
};

// Looks at the first bytes of a file (at least 3 when the file has them).
[[nodiscard]] DetectedEncoding detectEncoding(std::string_view start);

class Decoder {
public:
    explicit Decoder(Encoding encoding) : m_encoding(encoding) {}

    // Appends the UTF-8 of `bytes` to `out`. The bytes of a character split by the end of
    // `bytes` wait for the next call. Returns false, in Utf8NoMark only, at the first byte
    // that is not valid UTF-8 (what was appended is then to be discarded).
    [[nodiscard]] bool decode(std::string_view bytes, std::string& out);
    // Ends the input: a character left incomplete becomes U+FFFD (or gives false in
    // Utf8NoMark).
    [[nodiscard]] bool finish(std::string& out);

private:
    bool decodeUtf8(std::string_view bytes, std::string& out);
    void decodeUtf16(std::string_view bytes, std::string& out);
    void putUnit(uint16_t unit, std::string& out);

    Encoding m_encoding;
    std::string m_pending;     // bytes of an incomplete character
    uint16_t m_highSurrogate = 0; // a UTF-16 high surrogate waiting for its low half
};

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or one past U+10FFFF).
void appendUtf8(char32_t codePoint, std::string& out);

} // namespace sw::csv::detail
