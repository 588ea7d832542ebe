#include "convert/excel/xls/detail/Records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sw::xls::detail {
namespace {

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::string describe(const Record& record)
{
    return "record " + hex4(record.type) + " at offset " + std::to_string(record.offset);
}

} // namespace

std::string hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

bool RecordReader::next(Record& record)
{
    if (m_at >= m_stream.size())
        return false;
    if (m_stream.size() - m_at < 4)
        throw FileError("the workbook stream ends inside a record header at offset " + std::to_string(m_at));
    const uint16_t type = readU16(m_stream.data() + m_at);
    const uint16_t size = readU16(m_stream.data() + m_at + 2);
    if (m_stream.size() - m_at - 4 < size)
        throw FileError("record " + hex4(type) + " at offset " + std::to_string(m_at) + " claims " +
                        std::to_string(size) + " bytes, but the workbook stream ends after " +
                        std::to_string(m_stream.size() - m_at - 4));
    record.type = type;
    record.offset = m_at;
    record.data = m_stream.subspan(m_at + 4, size);
    m_at += 4 + size;
    return true;
}

int RecordReader::peekType() const
{
    if (m_at >= m_stream.size() || m_stream.size() - m_at < 4)
        return -1;
    return readU16(m_stream.data() + m_at);
}

std::span<const uint8_t> ByteReader::bytes(size_t count)
{
    if (count > remaining())
        throw FileError(describe(m_record) + " is " + std::to_string(m_record.data.size()) +
                        " bytes, too short for the " + std::to_string(m_at + count) + " bytes it needs");
    const auto piece = m_record.data.subspan(m_at, count);
    m_at += count;
    return piece;
}

uint8_t ByteReader::u8()
{
    return bytes(1)[0];
}

uint16_t ByteReader::u16()
{
    return readU16(bytes(2).data());
}

uint32_t ByteReader::u32()
{
    const auto p = bytes(4);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

double ByteReader::f64()
{
    const auto p = bytes(8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[static_cast<size_t>(i)];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ContinuedReader::ContinuedReader(const Record& first, RecordReader& records)
{
    m_segments.push_back(first);
    Record next;
    while (records.peekType() == record::kContinue && records.next(next))
        m_segments.push_back(next);
}

void ContinuedReader::runOut(const std::string& what) const
{
    throw FileError(describe(m_segments.front()) + " and its " + std::to_string(m_segments.size() - 1) +
                    " CONTINUE records end before " + what);
}

bool ContinuedReader::advance()
{
    while (m_at >= m_segments[m_segment].data.size()) {
        if (m_segment + 1 >= m_segments.size())
            return false;
        ++m_segment;
        m_at = 0;
    }
    return true;
}

bool ContinuedReader::atEnd()
{
    return !advance();
}

size_t ContinuedReader::streamOffset() const
{
    return m_segments[m_segment].offset + 4 + m_at;
}

uint8_t ContinuedReader::u8()
{
    if (!advance())
        runOut("the byte needed at offset " + std::to_string(streamOffset()));
    return m_segments[m_segment].data[m_at++];
}

uint16_t ContinuedReader::u16()
{
    const uint8_t low = u8();
    return static_cast<uint16_t>(low | (u8() << 8));
}

uint32_t ContinuedReader::u32()
{
    const uint16_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
}

void ContinuedReader::skip(uint64_t count)
{
    while (count > 0) {
        if (!advance())
            runOut("the " + std::to_string(count) +
                   " further bytes of a string's formatting runs or phonetic data");
        const size_t left = m_segments[m_segment].data.size() - m_at;
        const size_t step = count < left ? static_cast<size_t>(count) : left;
        m_at += step;
        count -= step;
    }
}

void ContinuedReader::rawBytes(size_t count, std::string& out)
{
    while (count > 0) {
        if (!advance())
            runOut("the last " + std::to_string(count) + " bytes of a string");
        const auto& data = m_segments[m_segment].data;
        const size_t step = std::min(count, data.size() - m_at);
        out.append(reinterpret_cast<const char*>(data.data() + m_at), step);
        m_at += step;
        count -= step;
    }
}

void ContinuedReader::chars(size_t count, bool highByte, std::u16string& out)
{
    const size_t total = count;
    while (count > 0) {
        size_t left = m_segments[m_segment].data.size() - m_at;
        if (left == 0) {
            // The characters go on in the next record, which starts with its own option byte.
            if (m_segment + 1 >= m_segments.size())
                runOut("the last " + std::to_string(count) + " of " + std::to_string(total) +
                       " characters of a string");
            ++m_segment;
            m_at = 0;
            if (m_segments[m_segment].data.empty())
                continue;
            highByte = (m_segments[m_segment].data[m_at++] & 0x01) != 0;
            continue;
        }
        const uint8_t* p = m_segments[m_segment].data.data() + m_at;
        if (highByte) {
            if (left < 2)
                throw FileError(describe(m_segments[m_segment]) + " splits a 16-bit character in half");
            const size_t take = std::min(count, left / 2);
            for (size_t i = 0; i < take; ++i)
                out.push_back(static_cast<char16_t>(readU16(p + 2 * i)));
            m_at += 2 * take;
            count -= take;
        } else {
            const size_t take = std::min(count, left);
            for (size_t i = 0; i < take; ++i)
                out.push_back(static_cast<char16_t>(p[i]));
            m_at += take;
            count -= take;
        }
    }
}

} // namespace sw::xls::detail
