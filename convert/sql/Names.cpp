#include "convert/sql/Names.h"

namespace sw::sql {
namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The size of one UTF-8 `character` in what `unit` counts: its bytes, one character, or one or
// two UTF-16 code units.
size_t measure(std::string_view character, LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Bytes:
        return character.size();
    case LengthUnit::Characters:
        return 1;
    case LengthUnit::Utf16Units:
        return character.size() >= 4 ? 2 : 1;
    }
    return character.size();
}

// The bytes a character takes in a MySQL table's file name, at most: ASCII letters, digits and
// "_" stand for themselves, everything else is written as "@" and four hex digits.
size_t fileNameBytes(std::string_view character)
{
    const char c = character.front();
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return plain ? 1 : 5;
}

} // namespace

std::string_view shortenName(std::string_view name, NameLimit limit)
{
    if (limit.max == 0)
        return name;
    size_t used = 0;
    size_t fileBytes = 0;
    size_t at = 0;
    while (at < name.size()) {
        size_t next = at + 1;
        while (next < name.size() && isContinuationByte(name[next]))
            ++next;
        const std::string_view character = name.substr(at, next - at);
        used += measure(character, limit.unit);
        fileBytes += fileNameBytes(character);
        if (used > limit.max || (limit.fileNameBytes != 0 && fileBytes > limit.fileNameBytes))
            break;
        at = next;
    }
    return name.substr(0, at);
}

std::string_view trimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string foldLineBreaks(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n') {
            folded += text[at];
            continue;
        }
        folded += ' ';
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
    }
    return folded;
}

std::string NameRegistry::key(std::string_view name) const
{
    return m_dialect->foldsNameCase() ? asciiLower(name) : std::string(name);
}

const std::string& NameRegistry::nameFor(std::string_view wanted, std::string_view fallback)
{
    // Names that differ only in their surrounding blanks are one name to the database.
    std::string_view trimmed = m_dialect->trimsNames() ? trimBlanks(wanted) : wanted;
    if (const auto known = m_given.find(trimmed); known != m_given.end())
        return known->second;

    std::string name(trimmed);
    if (m_dialect->trimsNames()) {
        const std::string folded = foldLineBreaks(trimmed);
        const std::string_view base = trimmed.empty() ? fallback : std::string_view(folded);
        const NameLimit limit = m_dialect->nameLimit();
        // Cut names are trimmed again: a cut may leave a blank at the end, which MySQL refuses.
        name = trimBlanks(shortenName(base, limit));
        for (int suffix = 2; m_taken.count(key(name)) != 0; ++suffix) {
            std::string tail(1, '_'); // appended, not "_" + ...: GCC 12 warns falsely on that under hardening
            tail += std::to_string(suffix);
            NameLimit room = limit;
            if (room.max != 0) {
                room.max -= std::min(room.max, tail.size());
                room.fileNameBytes -=
                    std::min(room.fileNameBytes, tail.size()); // "_" and digits: a byte each
            }
            name = std::string(trimBlanks(shortenName(base, room))) + tail;
        }
    }
    m_taken.insert(key(name));
    return m_given.emplace(std::string(trimmed), std::move(name)).first->second;
}

} // namespace sw::sql
