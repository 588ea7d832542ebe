#include "convert/excel/common/XmlScanner.h"

#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/common/Utf8.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sw::excel::common {
namespace {

constexpr size_t kInitialBuffer = 256 * 1024;

constexpr const char* kInvalidToken = "not well-formed (invalid token)";
constexpr const char* kDuplicateAttribute = "duplicate attribute";

// The namespaces that XML itself reserves (Namespaces in XML 1.0, 3).
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Past this many attributes a start tag's duplicates are found by sorting, not pair by pair.
constexpr size_t kPairwiseAttributes = 16;

constexpr std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                        (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' ||
                                        c == '.' || c >= 0x80;
    return table;
}();

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return kNameChar[u] && !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

// A character XML allows (XML 1.0, 2.2 Char).
bool isXmlChar(uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// A name at `p`: the end of it, `end` when the buffer ends inside it, or `p` when no name
// starts there.
const char* scanName(const char* p, const char* end)
{
    if (p == end)
        return end;
    if (!isNameStart(*p))
        return p;
    ++p;
    while (p < end && kNameChar[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// The line breaks in [p, end). Parts hold few, so memchr skips far between them.
uint64_t lineBreaks(const char* p, const char* end)
{
    uint64_t count = 0;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

// True when [p, end) is a proper beginning of `whole`: more bytes may complete it.
bool couldBecome(const char* p, const char* end, std::string_view whole)
{
    const auto have = static_cast<size_t>(end - p);
    return have < whole.size() && std::memcmp(p, whole.data(), have) == 0;
}

// "xmlns" or "xmlns:p".
bool isDeclaration(std::string_view name)
{
    return name.size() >= 5 && name[0] == 'x' && name.starts_with("xmlns") &&
           (name.size() == 5 || name[5] == ':');
}

} // namespace

XmlScanner::XmlScanner(ByteSource& source, const std::string& part)
    : m_source(source), m_part(part), m_buffer(std::make_unique_for_overwrite<char[]>(kInitialBuffer + 1)),
      m_capacity(kInitialBuffer), m_pos(m_buffer.get()), m_end(m_buffer.get())
{
    m_buffer[0] = '\0';
    // The xml prefix is bound without a declaration.
    m_bindings.push_back({"xml", std::string(kXmlNamespace), 0});
    m_scopes["xml"].push_back(0);
}

XmlScanner::~XmlScanner() = default;

std::string_view XmlScanner::buffered() const
{
    return {m_buffer.get(), static_cast<size_t>(m_end - m_buffer.get())};
}

bool XmlScanner::refill()
{
    if (m_eof)
        return false;
    char* buffer = m_buffer.get();
    const auto keep = static_cast<size_t>(m_end - m_pos);
    if (m_pos != buffer) {
        m_linesBefore += lineBreaks(buffer, m_pos);
        m_dropped += static_cast<uint64_t>(m_pos - buffer);
        std::memmove(buffer, m_pos, keep);
    }
    if (keep > m_capacity / 2) {
        // One token fills half the buffer: grow, so that reading it again stays rare.
        auto larger = std::make_unique_for_overwrite<char[]>(m_capacity * 2 + 1);
        std::memcpy(larger.get(), buffer, keep);
        m_buffer = std::move(larger);
        m_capacity *= 2;
        buffer = m_buffer.get();
    }
    m_pos = buffer;
    m_end = buffer + keep;
    // Fill the buffer: a source that gives little at a time must not make a long token be
    // scanned again for each small piece.
    char* const full = buffer + m_capacity;
    char* end = buffer + keep;
    while (end < full) {
        const size_t got = m_source.read(end, static_cast<size_t>(full - end));
        if (got == 0) {
            m_eof = true;
            break;
        }
        end += got;
    }
    const bool added = end != m_end;
    m_end = end;
    *end = '\0';
    return added;
}

void XmlScanner::fail(const char* reason, const char* at) const
{
    const uint64_t line = m_linesBefore + lineBreaks(m_buffer.get(), at) + 1;
    throw FileError("part " + m_part + " is not well-formed XML (line " + std::to_string(line) + ": " +
                    reason + ")");
}

bool XmlScanner::encodingIsUtf8()
{
    // Enough bytes for the byte order mark and the XML declaration.
    while (!m_eof && m_end - m_pos < 9)
        (void)refill();
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_pos);
    const auto have = static_cast<size_t>(m_end - m_pos);
    if (have >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe) ||
                      (bytes[0] == 0 && bytes[1] == '<') || (bytes[0] == '<' && bytes[1] == 0)))
        return false; // UTF-16
    const size_t bom = have >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
    if (!bytesStartWith(m_pos + bom, m_end, "<?xml") || m_end - m_pos < static_cast<ptrdiff_t>(bom + 6) ||
        !isXmlBlank(m_pos[bom + 5]))
        return true;
    std::string_view declaration;
    for (;;) {
        const std::string_view head(m_pos, static_cast<size_t>(m_end - m_pos));
        const size_t close = head.find("?>");
        if (close != std::string_view::npos) {
            declaration = head.substr(bom, close - bom);
            break;
        }
        if (head.size() > 4096 || !refill())
            return true; // no declaration end: the scan reports the fault
    }
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    size_t pos = at + 8;
    while (pos < declaration.size() && isXmlBlank(declaration[pos]))
        ++pos;
    if (pos >= declaration.size() || declaration[pos] != '=')
        return true;
    ++pos;
    while (pos < declaration.size() && isXmlBlank(declaration[pos]))
        ++pos;
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return true;
    const size_t close = declaration.find(declaration[pos], pos + 1);
    if (close == std::string_view::npos)
        return true;
    const std::string_view name = declaration.substr(pos + 1, close - pos - 1);
    constexpr std::string_view kUtf8 = "utf-8";
    return std::equal(name.begin(), name.end(), kUtf8.begin(), kUtf8.end(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

bool XmlScanner::run()
{
    if (!encodingIsUtf8())
        return false;
    if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xef\xbb\xbf", 3) == 0) {
        m_pos += 3;
        m_bomSkipped = true;
    }
    while (!m_stopped) {
        if (m_pos == m_end && !refill())
            break;
        if (m_afterCr) {
            m_afterCr = false;
            if (*m_pos == '\n') {
                ++m_pos;
                continue;
            }
        }
        const bool progressed = *m_pos == '<' ? markup() : (text(), m_pos != m_stuck);
        if (!progressed && !refill())
            fail(m_open.empty() && m_rootSeen ? "junk after document element" : "unclosed token", m_pos);
    }
    if (m_stopped)
        return true;
    if (!m_rootSeen || !m_open.empty())
        fail("no element found", m_end);
    finished();
    return true;
}

// Text up to the next '<'. Stops early (setting m_stuck to m_pos) at a reference, a UTF-8
// sequence or a ]]> check that the buffer cuts off.
void XmlScanner::text()
{
    m_stuck = nullptr;
    const char* p = m_pos;
    const char* const end = m_end;
    if (m_open.empty()) {
        // Outside the root element only blanks may stand between markup.
        while (p < end && isXmlBlank(*p))
            ++p;
        if (p < end && *p != '<')
            fail(m_rootClosed ? "junk after document element" : kInvalidToken, p);
        m_pos = p;
        return;
    }
    const bool capture = capturing();
    const char* run = p; // start of the bytes not yet handed on
    const auto flush = [&](const char* upTo) {
        if (capture && upTo > run)
            characters({run, static_cast<size_t>(upTo - run)});
    };
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (kPlainXmlText[c]) {
            ++p;
            continue;
        }
        if (c == '<')
            break;
        if (c == '&') {
            flush(p);
            char decoded[4];
            size_t size = 0;
            const char* next = reference(p, decoded, size);
            if (!next) {
                m_pos = m_stuck = p;
                return;
            }
            if (capture)
                characters({decoded, size});
            p = run = next;
        } else if (c == '\r') {
            flush(p);
            if (capture)
                characters("\n");
            ++p;
            if (p == end)
                m_afterCr = true;
            else if (*p == '\n')
                ++p;
            run = p;
        } else if (c == ']') {
            if (end - p < 3) {
                flush(p);
                m_pos = m_stuck = p;
                return;
            }
            if (p[1] == ']' && p[2] == '>')
                fail(kInvalidToken, p);
            ++p;
        } else if (c >= 0x80) {
            const char* next = utf8Sequence(p);
            if (!next) {
                flush(p);
                m_pos = m_stuck = p;
                return;
            }
            p = next;
        } else {
            fail(kInvalidToken, p); // a control character
        }
    }
    flush(p);
    m_pos = p;
}

// A reference at `at` ('&'): writes the character it stands for and returns the position
// after it; null when the buffer ends inside it.
const char* XmlScanner::reference(const char* at, char* decoded, size_t& size) const
{
    const char* p = at + 1;
    const char* const end = m_end;
    if (p == end)
        return nullptr;
    if (*p == '#') {
        ++p;
        if (p == end)
            return nullptr;
        const bool hex = *p == 'x';
        if (hex)
            ++p;
        uint32_t code = 0;
        const char* digits = p;
        for (;; ++p) {
            if (p == end)
                return nullptr;
            const char c = *p;
            const int digit = hexDigit(c);
            if (digit < 0 || (!hex && digit > 9))
                break;
            code = std::min<uint32_t>(code * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x200000);
        }
        if (p == digits || *p != ';')
            fail(kInvalidToken, p);
        if (!isXmlChar(code))
            fail("reference to invalid character number", at);
        size = encodeUtf8(code, decoded);
        return p + 1;
    }
    const char* nameEnd = scanName(p, end);
    if (nameEnd == end)
        return nullptr;
    if (nameEnd == p || *nameEnd != ';')
        fail(kInvalidToken, nameEnd);
    const std::string_view name(p, static_cast<size_t>(nameEnd - p));
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [entity, character] : kEntities) {
        if (name == entity) {
            decoded[0] = character;
            size = 1;
            return nameEnd + 1;
        }
    }
    fail("undefined entity", at);
}

const char* XmlScanner::utf8SequenceEnd(const char* at, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    const auto have = static_cast<size_t>(end - at);
    const unsigned char lead = p[0];
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return at;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= have)
            return nullptr;
        if ((p[i] & 0xc0) != 0x80)
            return at;
        code = (code << 6) | (p[i] & 0x3fu);
    }
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || !isXmlChar(code))
        return at;
    return at + length;
}

// A multi-byte UTF-8 sequence at `at`: the position after it, null when the buffer ends
// inside it; fails for a malformed one.
const char* XmlScanner::utf8Sequence(const char* at) const
{
    const char* next = utf8SequenceEnd(at, m_end);
    if (next == at)
        fail(kInvalidToken, at);
    return next;
}

bool XmlScanner::markup()
{
    const char* p = m_pos + 1;
    if (p >= m_end)
        return false;
    switch (*p) {
    case '/':
        return endTag();
    case '!':
        return special();
    case '?':
        return processingInstruction();
    default:
        return startTag();
    }
}

const char* XmlScanner::tagName(const char* p, std::string_view& name) const
{
    const char* nameEnd = scanName(p, m_end);
    if (nameEnd == m_end)
        return nullptr;
    if (nameEnd == p)
        fail(kInvalidToken, p);
    name = std::string_view(p, static_cast<size_t>(nameEnd - p));
    return nameEnd;
}

bool XmlScanner::startTag()
{
    if (fastElement())
        return true;
    const char* const tagStart = m_pos;
    const char* const end = m_end;
    std::string_view name;
    const char* p = tagName(tagStart + 1, name);
    if (p == nullptr)
        return false;
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const char* blanks = p;
        while (p < end && isXmlBlank(*p))
            ++p;
        if (p >= end)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 >= end)
                return false;
            if (p[1] != '>')
                fail(kInvalidToken, p);
            p += 2;
            empty = true;
            break;
        }
        if (p == blanks)
            fail(kInvalidToken, p); // attributes are set apart by blanks
        const char* attributeName = p;
        p = scanName(p, end);
        if (p == end)
            return false;
        if (p == attributeName)
            fail(kInvalidToken, p);
        const std::string_view qualified(attributeName, static_cast<size_t>(p - attributeName));
        while (p < end && isXmlBlank(*p))
            ++p;
        if (p >= end)
            return false;
        if (*p != '=')
            fail(kInvalidToken, p);
        ++p;
        while (p < end && isXmlBlank(*p))
            ++p;
        if (p >= end)
            return false;
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            fail(kInvalidToken, p);
        const char* valueStart = ++p;
        bool plain = true;
        for (;;) {
            if (p >= end)
                return false;
            const auto c = static_cast<unsigned char>(*p);
            if (c == static_cast<unsigned char>(quote))
                break;
            if (c == '<') {
                fail(kInvalidToken, p);
            } else if (c == '&') {
                char decoded[4];
                size_t size = 0;
                p = reference(p, decoded, size);
                if (!p)
                    return false;
                plain = false;
                continue;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                plain = false;
            } else if (c >= 0x80) {
                p = utf8Sequence(p);
                if (!p)
                    return false;
                continue;
            } else if (c < 0x20) {
                fail(kInvalidToken, p);
            }
            ++p;
        }
        m_attributes.push_back(
            {qualified, qualified, {valueStart, static_cast<size_t>(p - valueStart)}, plain, kNoNamespace});
        ++p;
    }
    m_pos = p;
    openElement(tagStart, name, empty);
    return true;
}

std::string_view XmlScanner::normalised(std::string_view value, std::string& scratch) const
{
    // Attribute-value normalisation (XML 1.0, 3.3.3): references replaced, each literal
    // blank other than space (a CR LF pair counting once) becomes a space.
    scratch.clear();
    const char* p = value.data();
    const char* const end = p + value.size();
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            char character[4];
            size_t size = 0;
            p = reference(p, character, size);
            scratch.append(character, size);
            continue;
        }
        if (c == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        scratch += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        ++p;
    }
    return scratch;
}

int32_t XmlScanner::resolve(std::string_view prefix, const char* at)
{
    if (const CachedPrefix* entry = cached(prefix))
        return entry->binding;
    int32_t found = kNoNamespace;
    if (const auto scope = m_scopes.find(prefix); scope != m_scopes.end())
        found = scope->second.back();
    if (found == kNoNamespace && !prefix.empty())
        fail("unbound prefix", at);
    if (found != kNoNamespace && m_bindings[static_cast<size_t>(found)].uri.empty())
        found = kNoNamespace; // xmlns=""
    if (prefix.size() <= std::tuple_size_v<decltype(CachedPrefix::prefix)>) {
        if (m_cached == m_cache.size())
            m_cached = 0; // full: start over, as a part uses a few prefixes again and again
        CachedPrefix& entry = m_cache[m_cached++];
        std::copy(prefix.begin(), prefix.end(), entry.prefix.begin()); // the default's is empty
        entry.size = static_cast<uint8_t>(prefix.size());
        entry.binding = found;
    }
    return found;
}

const XmlScanner::Binding* XmlScanner::boundToUncached(std::string_view prefix)
{
    // resolve() fails only for a prefix no declaration binds, which is answered here first.
    if (prefix.empty() || !m_scopes.contains(prefix))
        return nullptr;
    return &binding(resolve(prefix, nullptr));
}

uint8_t XmlScanner::defaultKind()
{
    if (m_defaultKind < 0) {
        const auto scope = m_scopes.find(std::string_view());
        m_defaultKind =
            scope == m_scopes.end() ? 0 : m_bindings[static_cast<size_t>(scope->second.back())].kind;
    }
    return static_cast<uint8_t>(m_defaultKind);
}

// The checks expat makes of a declaration with namespace processing.
void XmlScanner::declare(const Attribute& attribute, const char* at)
{
    const std::string_view name = attribute.name;
    const std::string_view prefix =
        name.size() > 5 ? name.substr(6) : std::string_view(); // "xmlns:p" or "xmlns"
    const std::string_view uri = decoded(attribute, m_scratch);
    if (prefix == "xmlns")
        fail("reserved prefix (xmlns) must not be declared or undeclared", at);
    if (prefix == "xml" && uri != kXmlNamespace)
        fail("reserved prefix (xml) must not be undeclared or bound to another namespace name", at);
    if (prefix != "xml" && (uri == kXmlNamespace || uri == kXmlnsNamespace))
        fail("prefix must not be bound to one of the reserved namespace names", at);
    if (!prefix.empty() && uri.empty())
        fail("must not undeclare prefix", at);
    const auto index = static_cast<int32_t>(m_bindings.size());
    m_bindings.push_back(
        {std::string(prefix), std::string(uri), uri.empty() ? uint8_t{0} : namespaceKind(uri)});
    auto scope = m_scopes.find(prefix);
    if (scope == m_scopes.end())
        scope = m_scopes.emplace(std::string(prefix), std::vector<int32_t>()).first;
    scope->second.push_back(index);
    m_cached = 0;
    m_defaultKind = -1;
}

void XmlScanner::popBindings(size_t keep)
{
    if (m_bindings.size() == keep)
        return;
    while (m_bindings.size() > keep) {
        const auto scope = m_scopes.find(m_bindings.back().prefix);
        scope->second.pop_back();
        if (scope->second.empty())
            m_scopes.erase(scope);
        m_bindings.pop_back();
    }
    m_cached = 0;
    m_defaultKind = -1;
}

// Fails for an attribute named twice by its qualified name, at its second naming, as expat
// reports it.
void XmlScanner::checkDuplicateNames() const
{
    const size_t count = m_attributes.size();
    if (count <= kPairwiseAttributes) {
        for (size_t i = 1; i < count; ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (sameXmlName(m_attributes[j].name, m_attributes[i].name))
                    fail(kDuplicateAttribute, m_attributes[i].name.data());
            }
        }
        return;
    }
    // Many attributes: sort their names, so that the check costs no more than the tag's size.
    // Of several names given twice, the first second naming in the tag is reported.
    std::vector<std::pair<std::string_view, size_t>> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i)
        names.emplace_back(m_attributes[i].name, i);
    std::sort(names.begin(), names.end());
    size_t second = count;
    for (size_t i = 1; i < names.size(); ++i) {
        if (names[i].first == names[i - 1].first)
            second = std::min(second, names[i].second);
    }
    if (second < count)
        fail(kDuplicateAttribute, m_attributes[second].name.data());
}

// Fails, at the tag, for one attribute named through two prefixes bound to one namespace.
void XmlScanner::checkDuplicateResolvedNames(const char* tagStart) const
{
    const size_t count = m_attributes.size();
    if (count <= kPairwiseAttributes) {
        for (size_t i = 1; i < count; ++i) {
            const Attribute& a = m_attributes[i];
            for (size_t j = 0; j < i; ++j) {
                const Attribute& b = m_attributes[j];
                if (a.binding >= 0 && b.binding >= 0 && sameXmlName(a.local, b.local) &&
                    (a.binding == b.binding || binding(a.binding).uri == binding(b.binding).uri))
                    fail(kDuplicateAttribute, tagStart);
            }
        }
        return;
    }
    std::vector<std::pair<std::string_view, std::string_view>> resolved;
    for (const Attribute& attribute : m_attributes) {
        if (attribute.binding >= 0)
            resolved.emplace_back(attribute.local, binding(attribute.binding).uri);
    }
    std::sort(resolved.begin(), resolved.end());
    if (std::adjacent_find(resolved.begin(), resolved.end()) != resolved.end())
        fail(kDuplicateAttribute, tagStart);
}

void XmlScanner::openElement(const char* tagStart, std::string_view name, bool empty)
{
    if (m_rootClosed)
        fail("junk after document element", tagStart);
    m_rootSeen = true;
    const size_t bindingsBefore = m_bindings.size();
    size_t prefixed = 0;
    bool declarations = false;
    for (Attribute& attribute : m_attributes) {
        const std::string_view n = attribute.name;
        if (isDeclaration(n)) {
            attribute.binding = kDeclaration;
            declarations = true;
        } else if (n.size() > 1 && std::memchr(n.data(), ':', n.size()) != nullptr) {
            ++prefixed;
        }
    }
    checkDuplicateNames();
    if (declarations) {
        for (const Attribute& attribute : m_attributes) {
            if (attribute.binding == kDeclaration)
                declare(attribute, tagStart);
        }
    }
    // Prefixes of the element and its attributes must be bound; only one colon per name.
    const auto split = [&](std::string_view qualified, std::string_view& prefix, std::string_view& local) {
        prefix = {};
        local = qualified;
        if (qualified.size() < 2)
            return;
        if (const auto* colon =
                static_cast<const char*>(std::memchr(qualified.data(), ':', qualified.size()))) {
            prefix = qualified.substr(0, static_cast<size_t>(colon - qualified.data()));
            local = qualified.substr(prefix.size() + 1);
            if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos)
                fail(kInvalidToken, qualified.data()); // on the name's line, as expat reports it
        }
    };
    std::string_view prefix;
    std::string_view local;
    split(name, prefix, local);
    const int32_t ns = resolve(prefix, tagStart);
    if (prefixed > 0) {
        for (Attribute& attribute : m_attributes) {
            if (attribute.binding == kDeclaration)
                continue;
            std::string_view attributePrefix;
            split(attribute.name, attributePrefix, attribute.local);
            if (!attributePrefix.empty())
                attribute.binding = resolve(attributePrefix, tagStart);
        }
        if (prefixed > 1)
            checkDuplicateResolvedNames(tagStart);
    }
    const Binding* binding = ns == kNoNamespace ? nullptr : &m_bindings[static_cast<size_t>(ns)];
    const uint32_t kept = startElement(local, binding);
    if (empty) {
        endElement(local, binding, kept);
        popBindings(bindingsBefore);
        if (m_open.empty())
            m_rootClosed = true;
        return;
    }
    m_open.push_back({static_cast<uint32_t>(m_names.size()), static_cast<uint32_t>(name.size()),
                      static_cast<uint32_t>(name.size() - local.size()),
                      static_cast<uint32_t>(bindingsBefore), ns, kept});
    m_names.append(name);
}

bool XmlScanner::endTag()
{
    const char* const tagStart = m_pos;
    const char* const end = m_end;
    std::string_view name;
    const char* p = tagName(tagStart + 2, name);
    if (p == nullptr)
        return false;
    while (p < end && isXmlBlank(*p))
        ++p;
    if (p >= end)
        return false;
    if (*p != '>')
        fail(kInvalidToken, p);
    if (m_open.empty())
        fail(m_rootClosed ? "junk after document element" : kInvalidToken, tagStart);
    const OpenElement open = m_open.back();
    const std::string_view openName = std::string_view(m_names).substr(open.nameStart, open.nameSize);
    if (!sameXmlName(name, openName))
        fail("mismatched tag", tagStart);
    m_pos = p + 1;
    endElement(name.substr(open.localStart), open.binding == kNoNamespace ? nullptr : &binding(open.binding),
               open.kept);
    m_open.pop_back();
    m_names.resize(open.nameStart);
    popBindings(open.bindings);
    if (m_open.empty())
        m_rootClosed = true;
    return true;
}

// Checks the characters of a comment, PI or CDATA section.
void XmlScanner::checkCharacters(const char* first, const char* last) const
{
    for (const char* p = first; p < last;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            p = utf8Sequence(p); // the whole section is in the buffer
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            fail(kInvalidToken, p);
        ++p;
    }
}

bool XmlScanner::special()
{
    const char* const start = m_pos;
    const char* const end = m_end;
    const std::string_view rest(start, static_cast<size_t>(end - start));
    if (bytesStartWith(start, end, "<!--")) {
        size_t close = rest.find("--", 4);
        if (close == std::string_view::npos || close + 2 >= rest.size())
            return false;
        if (rest[close + 2] != '>')
            fail(kInvalidToken, start + close);
        checkCharacters(start + 4, start + close);
        m_pos = start + close + 3;
        return true;
    }
    if (bytesStartWith(start, end, "<![CDATA[")) {
        if (m_open.empty())
            fail(m_rootClosed ? "junk after document element" : kInvalidToken, start);
        const size_t close = rest.find("]]>", 9);
        if (close == std::string_view::npos)
            return false;
        checkCharacters(start + 9, start + close);
        if (capturing()) {
            // Line ends inside CDATA are normalised like any others.
            const char* run = start + 9;
            const char* const last = start + close;
            for (const char* p = run; p < last; ++p) {
                if (*p != '\r')
                    continue;
                characters({run, static_cast<size_t>(p - run)});
                characters("\n");
                if (p + 1 < last && p[1] == '\n')
                    ++p;
                run = p + 1;
            }
            if (last > run)
                characters({run, static_cast<size_t>(last - run)});
        }
        m_pos = start + close + 3;
        return true;
    }
    if (bytesStartWith(start, end, "<!DOCTYPE"))
        throw FileError("part " + m_part + " contains a DOCTYPE, which workbooks never use");
    if (couldBecome(start, end, "<!--") || couldBecome(start, end, "<![CDATA[") ||
        couldBecome(start, end, "<!DOCTYPE"))
        return false;
    fail(kInvalidToken, start);
}

bool XmlScanner::processingInstruction()
{
    const char* const start = m_pos;
    const char* const end = m_end;
    const char* target = start + 2;
    const char* targetEnd = scanName(target, end);
    if (targetEnd == end)
        return false;
    if (targetEnd == target)
        fail(kInvalidToken, target);
    if (*targetEnd != '?' && !isXmlBlank(*targetEnd))
        fail(kInvalidToken, targetEnd);
    const std::string_view rest(start, static_cast<size_t>(end - start));
    const size_t close = rest.find("?>", static_cast<size_t>(targetEnd - start));
    if (close == std::string_view::npos)
        return false;
    const std::string_view name(target, static_cast<size_t>(targetEnd - target));
    if (name.size() == 3 && (name[0] == 'x' || name[0] == 'X') && (name[1] == 'm' || name[1] == 'M') &&
        (name[2] == 'l' || name[2] == 'L')) {
        // The XML declaration, allowed only at the very start (after a byte order mark).
        const uint64_t offset = m_dropped + static_cast<uint64_t>(start - m_buffer.get());
        const bool atStart = offset == 0 || (offset == 3 && m_bomSkipped);
        if (!atStart || name != "xml" || m_rootSeen)
            fail("XML or text declaration not at start of entity", start);
    }
    checkCharacters(targetEnd, start + close);
    m_pos = start + close + 2;
    return true;
}

} // namespace sw::excel::common
