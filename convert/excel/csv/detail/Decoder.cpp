#include "convert/excel/csv/detail/Decoder.h"

#include "convert/excel/common/Utf8.h"

#include <array>

namespace sw::csv::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F (its only difference from ISO 8859-1). The five bytes the
// code page leaves undefined map to the C1 control of the same number, as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of a well-formed UTF-8 sequence at `bytes` (RFC 3629, section 4: no overlong
// forms, no surrogates, nothing past U+10FFFF); 0 when it is malformed, -1 when it is cut
// short by the end of `bytes` but well-formed so far.
int sequenceLength(std::string_view bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<size_t>(i) >= bytes.size())
            return -1;
        const unsigned char next = byte(static_cast<size_t>(i));
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

DetectedEncoding detectEncoding(std::string_view start)
{
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        return {Encoding::Utf8, 3};
    if (start.substr(0, 2) == "\xFF\xFE")
        return {Encoding::Utf16LE, 2};
    if (start.substr(0, 2) == "\xFE\xFF")
        return {Encoding::Utf16BE, 2};
    return {Encoding::Utf8NoMark, 0};
}

// Appends `c` as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void appendUtf8(char32_t c, std::string& out)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacement;
    excel::common::appendUtf8(out, c);
}

bool Decoder::decode(std::string_view bytes, std::string& out)
{
    switch (m_encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8NoMark:
        return decodeUtf8(bytes, out);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        decodeUtf16(bytes, out);
        return true;
    case Encoding::Windows1252:
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80)
                out += c;
            else if (byte < 0xA0)
                appendUtf8(kWindows1252High[byte - 0x80], out);
            else
                appendUtf8(byte, out);
        }
        return true;
    }
    return true;
}

bool Decoder::decodeUtf8(std::string_view bytes, std::string& out)
{
    std::string joined;
    if (!m_pending.empty()) {
        joined = m_pending;
        joined.append(bytes);
        bytes = joined;
        m_pending.clear();
    }
    size_t i = 0;
    while (i < bytes.size()) {
        // Copy runs of ASCII at once.
        size_t ascii = i;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
            ++ascii;
        out.append(bytes.substr(i, ascii - i));
        i = ascii;
        if (i == bytes.size())
            break;
        const int length = sequenceLength(bytes.substr(i));
        if (length > 0) {
            out.append(bytes.substr(i, static_cast<size_t>(length)));
            i += static_cast<size_t>(length);
        } else if (length < 0) {
            m_pending.assign(bytes.substr(i));
            break;
        } else if (m_encoding == Encoding::Utf8NoMark) {
            return false;
        } else {
            appendUtf8(kReplacement, out);
            ++i;
        }
    }
    return true;
}

void Decoder::putUnit(uint16_t unit, std::string& out)
{
    if (m_highSurrogate != 0) {
        const uint16_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00u), out);
            return;
        }
        appendUtf8(kReplacement, out); // a high surrogate without its low half
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        m_highSurrogate = unit;
    else
        appendUtf8(unit, out); // a lone low surrogate becomes U+FFFD there
}

void Decoder::decodeUtf16(std::string_view bytes, std::string& out)
{
    const bool little = m_encoding == Encoding::Utf16LE;
    size_t i = 0;
    if (!m_pending.empty() && !bytes.empty()) {
        const auto first = static_cast<unsigned char>(m_pending[0]);
        const auto second = static_cast<unsigned char>(bytes[0]);
        putUnit(static_cast<uint16_t>(little ? first | (second << 8) : (first << 8) | second), out);
        m_pending.clear();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        putUnit(static_cast<uint16_t>(little ? first | (second << 8) : (first << 8) | second), out);
    }
    if (i < bytes.size())
        m_pending.assign(bytes.substr(i));
}

bool Decoder::finish(std::string& out)
{
    const bool incomplete = !m_pending.empty() || m_highSurrogate != 0;
    m_pending.clear();
    m_highSurrogate = 0;
    if (!incomplete)
        return true;
    if (m_encoding == Encoding::Utf8NoMark)
        return false;
    appendUtf8(kReplacement, out);
    return true;
}

} // namespace sw::csv::detail
