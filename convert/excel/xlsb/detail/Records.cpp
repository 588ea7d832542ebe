#include "convert/excel/xlsb/detail/Records.h"

#include "convert/excel/common/Utf8.h"

#include <cstdio>
#include <cstring>

namespace sw::xlsb::detail {
namespace {

using excel::common::appendUtf8;

constexpr size_t kChunk = 64 * 1024;

} // namespace

std::string recordTypeText(uint32_t type)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", type);
    return text;
}

bool RecordReader::fill(size_t count)
{
    if (m_buffer.size() - m_at >= count)
        return true;
    // Drop what was read before reading on, so the buffer holds about one record.
    m_buffer.erase(0, m_at);
    m_bufferStart += m_at;
    m_at = 0;
    while (m_buffer.size() < count && !m_ended) {
        const size_t before = m_buffer.size();
        m_buffer.resize(before + kChunk);
        const size_t got = m_source.read(m_buffer.data() + before, kChunk);
        m_buffer.resize(before + got);
        if (got == 0)
            m_ended = true;
    }
    return m_buffer.size() >= count;
}

bool RecordReader::next(Record& record)
{
    if (!fill(1))
        return false;
    const uint64_t offset = m_bufferStart + m_at;
    const auto truncated = [&](const std::string& what) {
        return FileError("part " + m_part + " ends inside the " + what + " of the record at offset " +
                         std::to_string(offset));
    };
    // Record type: 1 or 2 bytes of 7 bits each, the high bit saying another byte follows.
    uint32_t type = 0;
    size_t used = 0;
    for (int i = 0;; ++i) {
        if (!fill(used + 1))
            throw truncated("type");
        const auto byte = static_cast<unsigned char>(m_buffer[m_at + used++]);
        type |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0)
            break;
        if (i == 1)
            throw FileError("the record at offset " + std::to_string(offset) + " of part " + m_part +
                            " has a type field longer than 2 bytes");
    }
    // Record size: 1 to 4 bytes in the same way.
    uint32_t size = 0;
    for (int i = 0;; ++i) {
        if (!fill(used + 1))
            throw truncated("size");
        const auto byte = static_cast<unsigned char>(m_buffer[m_at + used++]);
        size |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0)
            break;
        if (i == 3)
            throw FileError("record " + recordTypeText(type) + " at offset " + std::to_string(offset) +
                            " of part " + m_part + " has a size field longer than 4 bytes");
    }
    if (!fill(used + size)) {
        const uint64_t left = m_buffer.size() - m_at - used;
        throw FileError("record " + recordTypeText(type) + " at offset " + std::to_string(offset) +
                        " of part " + m_part + " claims " + std::to_string(size) + " bytes, but only " +
                        std::to_string(left) + " remain");
    }
    record.type = type;
    record.offset = offset;
    record.data = std::string_view(m_buffer).substr(m_at + used, size);
    m_at += used + size;
    return true;
}

std::string Fields::where() const
{
    return "record " + recordTypeText(m_record.type) + " at offset " + std::to_string(m_record.offset) +
           " of part " + std::string(m_part);
}

void Fields::fail(const std::string& what) const
{
    throw FileError(where() + " " + what);
}

void Fields::need(size_t count, const char* what)
{
    if (count > remaining())
        fail("is too short for its " + std::string(what) + " (" + std::to_string(m_record.data.size()) +
             " bytes)");
}

uint8_t Fields::u8()
{
    need(1, "fields");
    return static_cast<uint8_t>(m_record.data[m_at++]);
}

uint16_t Fields::u16()
{
    need(2, "fields");
    const auto* at = reinterpret_cast<const unsigned char*>(m_record.data.data() + m_at);
    m_at += 2;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t Fields::u32()
{
    need(4, "fields");
    const auto* at = reinterpret_cast<const unsigned char*>(m_record.data.data() + m_at);
    m_at += 4;
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

double Fields::f64()
{
    const uint64_t low = u32();
    const uint64_t bits = low | (static_cast<uint64_t>(u32()) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Fields::skip(size_t count)
{
    need(count, "fields");
    m_at += count;
}

std::string Fields::wideString()
{
    const uint32_t units = u32();
    if (units > remaining() / 2)
        fail("holds a string of " + std::to_string(units) + " characters, longer than the " +
             std::to_string(remaining()) + " bytes left in it");
    const std::string_view bytes = m_record.data.substr(m_at, size_t{units} * 2);
    m_at += bytes.size();
    return utf8FromUtf16(bytes);
}

std::string Fields::nullableWideString()
{
    need(4, "string length");
    const auto* at = reinterpret_cast<const unsigned char*>(m_record.data.data() + m_at);
    if (at[0] == 0xff && at[1] == 0xff && at[2] == 0xff && at[3] == 0xff) {
        m_at += 4;
        return {};
    }
    return wideString();
}

std::string Fields::richString()
{
    (void)u8(); // fRichStr, fExtStr: what follows the text is not needed
    return wideString();
}

std::string utf8FromUtf16(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    const size_t count = bytes.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t code = unit(i);
        if (code >= 0xd800 && code < 0xdc00 && i + 1 < count && unit(i + 1) >= 0xdc00 &&
            unit(i + 1) < 0xe000) {
            appendUtf8(out, 0x10000 + ((code - 0xd800) << 10) + (unit(i + 1) - 0xdc00));
            ++i;
        } else if (code >= 0xd800 && code < 0xe000) {
            appendUtf8(out, 0xfffd);
        } else {
            appendUtf8(out, code);
        }
    }
    return out;
}

} // namespace sw::xlsb::detail
