#include "convert/excel/xls/detail/Text.h"

#include "convert/excel/common/Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace sw::xls::detail {
namespace {

using excel::common::appendUtf8;

constexpr char32_t kReplacement = 0xFFFD;

// The iconv name of a Windows code-page number (MS-XLS 2.4.52 CodePage).
std::string iconvName(uint16_t codePage)
{
    switch (codePage) {
    case 367:
        return "ASCII";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 32769:
        return "CP1252";
    case 1200:
        return "CP1252"; // UTF-16 is what BIFF8 says; BIFF5 byte strings cannot be UTF-16
    default:
        return "CP" + std::to_string(codePage);
    }
}

} // namespace

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out,
                       0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

CodePage::CodePage()
{
    open("CP1252");
}

CodePage::~CodePage()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

void CodePage::open(const char* name)
{
    const iconv_t handle = iconv_open("UTF-8", name);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return;
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
    m_iconv = handle;
}

void CodePage::set(uint16_t codePage)
{
    open(iconvName(codePage).c_str());
}

std::string CodePage::toUtf8(std::span<const uint8_t> bytes) const
{
    std::string out;
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; })) {
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
    const auto handle = static_cast<iconv_t>(m_iconv);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string input(bytes.begin(), bytes.end());
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outAt = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(handle, &in, &inLeft, &outAt, &outLeft);
        out.append(buffer, static_cast<size_t>(outAt - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            appendUtf8(out, kReplacement); // a byte the code page does not define
            ++in;
            --inLeft;
        }
    }
    return out;
}

namespace {

std::string readChars(ByteReader& reader, size_t count, bool highByte)
{
    std::u16string units;
    const auto bytes = reader.bytes(highByte ? 2 * count : count);
    units.reserve(count);
    for (size_t i = 0; i < count; ++i)
        units.push_back(highByte ? static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8))
                                 : static_cast<char16_t>(bytes[i]));
    return utf16ToUtf8(units);
}

std::string readBiff8Body(ByteReader& reader, size_t count)
{
    const uint8_t flags = reader.u8();
    return readChars(reader, count, (flags & 0x01) != 0);
}

} // namespace

std::string readString16(ByteReader& reader, Biff biff, const CodePage& codePage)
{
    const uint16_t count = reader.u16();
    if (biff == Biff::Biff8)
        return readBiff8Body(reader, count);
    return codePage.toUtf8(reader.bytes(count));
}

std::string readString8(ByteReader& reader, Biff biff, const CodePage& codePage)
{
    const uint8_t count = reader.u8();
    if (biff == Biff::Biff8)
        return readBiff8Body(reader, count);
    return codePage.toUtf8(reader.bytes(count));
}

std::string readContinuedString16(ContinuedReader& reader, Biff biff, const CodePage& codePage)
{
    const uint16_t count = reader.u16();
    if (biff == Biff::Biff5) {
        std::string bytes;
        reader.rawBytes(count, bytes);
        return codePage.toUtf8(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    const uint8_t flags = reader.u8();
    std::u16string units;
    reader.chars(count, (flags & 0x01) != 0, units);
    return utf16ToUtf8(units);
}

uint32_t readSharedStrings(ContinuedReader& reader, StringPool& strings)
{
    (void)reader.u32(); // cstTotal: how many cells use the table
    const uint32_t unique = reader.u32();
    std::u16string units;
    uint32_t read = 0;
    while (read < unique && !reader.atEnd()) {
        const size_t start = reader.streamOffset();
        const uint16_t count = reader.u16();
        const uint8_t flags = reader.u8();
        const uint16_t runs = (flags & 0x08) ? reader.u16() : 0;     // fRichSt
        const uint32_t phonetic = (flags & 0x04) ? reader.u32() : 0; // fExtSt
        units.clear();
        try {
            reader.chars(count, (flags & 0x01) != 0, units);
            reader.skip(uint64_t{runs} * 4 + phonetic);
        } catch (const FileError& error) {
            throw FileError("shared string " + std::to_string(read) + " at offset " + std::to_string(start) +
                            " runs past its table: " + error.what());
        }
        strings.add(utf16ToUtf8(units));
        ++read;
    }
    return read;
}

} // namespace sw::xls::detail
