// The shared machinery of the purpose-built readers of large XML parts (worksheets, the
// content of a spreadsheet document): one buffer over a ByteSource, the XML tokens with the
// well-formedness checks expat makes, in expat's words, and the namespace declarations in
// scope. A reader derived from it says what elements and text mean; it can take the usual
// form of its hottest element in one go (fastElement) and leave every other form, and every
// fault, to the general path here.
#pragma once

#include "convert/excel/common/ByteSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sw::excel::common {

// XML white space: space, tab, line feed or carriage return.
[[nodiscard]] inline bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True when names `a` and `b` are the same. Names are short: compared byte by byte, as a
// call to memcmp costs more than the comparison on the hot paths of the scanners.
[[nodiscard]] inline bool sameXmlName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// True when the bytes [p, end) begin with `prefix`.
[[nodiscard]] inline bool bytesStartWith(const char* p, const char* end, std::string_view prefix)
{
    return static_cast<size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Bytes that end a run of ordinary text: markup, references, the ]]> check, carriage
// returns, control characters and the lead bytes of multi-byte UTF-8.
inline constexpr std::array<bool, 256> kPlainXmlText = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[static_cast<size_t>(c)] = c != '<' && c != '&' && c != ']';
    table['\t'] = table['\n'] = true;
    return table;
}();

// Reads one XML part in UTF-8 from a source in pieces: one working buffer, grown only for a
// single token longer than half of it.
//
// It handles every XML form a writer may use: namespace prefixes and default namespaces,
// the five predefined entity references and character references, CDATA sections,
// comments, processing instructions, ' or " quoting, line-end and attribute-value
// normalisation. It refuses a DOCTYPE and, like expat, mismatched or unclosed tags, bad
// references, unbound or reserved prefixes, duplicate attributes, forbidden control
// characters and malformed UTF-8 in text and attribute values. Errors are FileError
// "part P is not well-formed XML (line N: reason)" with expat's wording of the reason.
class XmlScanner {
public:
    XmlScanner(const XmlScanner&) = delete;
    XmlScanner& operator=(const XmlScanner&) = delete;

    // Reads the whole part, or up to where the reader called stop(). Returns false, having
    // handed on nothing, when the part is not in UTF-8 (a UTF-16 byte order mark or another
    // declared encoding).
    [[nodiscard]] bool run();
    // After run() returned false: the bytes read so far, from the start of the part, for a
    // reader that knows other encodings.
    [[nodiscard]] std::string_view buffered() const;

    // A namespace declaration in scope.
    struct Binding {
        std::string prefix; // empty for the default namespace
        std::string uri;    // empty for xmlns="" (no default namespace)
        uint8_t kind;       // what the reader made of the URI (namespaceKind)
    };

protected:
    // An attribute of the start tag just read.
    struct Attribute {
        std::string_view name;  // qualified name
        std::string_view local; // without its prefix
        std::string_view value; // raw, between the quotes
        bool plain;             // no reference or blank to normalise
        int32_t binding;        // its namespace: an index of binding(), kNoNamespace or kDeclaration
    };
    static constexpr int32_t kNoNamespace = -1;
    static constexpr int32_t kDeclaration = -2; // xmlns or xmlns:p

    XmlScanner(ByteSource& source, const std::string& part);
    virtual ~XmlScanner();

    // An element starts; its attributes are in attributes(). `ns` is its namespace, null when
    // it has none. Returns a value the scanner keeps for the element's endElement.
    virtual uint32_t startElement(std::string_view local, const Binding* ns) = 0;
    virtual void endElement(std::string_view local, const Binding* ns, uint32_t kept) = 0;
    // Whether text is wanted now; text that is not is still checked, but not handed on.
    [[nodiscard]] virtual bool capturing() const = 0;
    // Text between tags, in pieces; references decoded and line ends normalised.
    virtual void characters(std::string_view text) = 0;
    // The part was read to its end.
    virtual void finished() {}
    // A start tag begins at position() (its '<' and the byte after it are in the buffer): true,
    // with the position moved past what it took, when the reader took it by a faster way;
    // false, having moved nothing, to leave it to the general path.
    [[nodiscard]] virtual bool fastElement() { return false; }
    // What the reader makes of a namespace URI, kept in its bindings (0 for any it ignores).
    [[nodiscard]] virtual uint8_t namespaceKind(std::string_view /*uri*/) const { return 0; }

    // Ends the read after the current event, without an error.
    void stop() { m_stopped = true; }

    // What the scanner reads, and the part's name in errors.
    [[nodiscard]] ByteSource& source() const { return m_source; }
    [[nodiscard]] const std::string& part() const { return m_part; }

    [[nodiscard]] std::span<const Attribute> attributes() const { return m_attributes; }
    [[nodiscard]] const Binding& binding(int32_t index) const
    {
        return m_bindings[static_cast<size_t>(index)];
    }
    // The value of an attribute with references replaced and blanks normalised; `scratch`
    // holds it when it is not the raw value.
    [[nodiscard]] std::string_view decoded(const Attribute& attribute, std::string& scratch) const
    {
        return attribute.plain ? attribute.value : normalised(attribute.value, scratch);
    }
    // The kind of the default namespace in scope, 0 when none is; for fast paths that read
    // unprefixed elements.
    [[nodiscard]] uint8_t defaultKind();

    // The namespace `prefix` (not empty) is bound to here, null when none: for fast paths,
    // which leave an unbound prefix to the general path to report.
    [[nodiscard]] const Binding* boundTo(std::string_view prefix)
    {
        if (const CachedPrefix* entry = cached(prefix))
            return entry->binding == kNoNamespace ? nullptr : &binding(entry->binding);
        return boundToUncached(prefix);
    }
    // The end of the multi-byte UTF-8 sequence at `at`: null when `end` cuts it, `at` itself
    // when it is malformed (overlong, a surrogate, U+FFFE, U+FFFF or past U+10FFFF).
    [[nodiscard]] static const char* utf8SequenceEnd(const char* at, const char* end);

    // The unread bytes in the buffer, for fastElement. A null byte follows the last one, so
    // that a fast path's scan stops at the end at a byte it takes for none of its own.
    [[nodiscard]] const char* position() const { return m_pos; }
    [[nodiscard]] const char* bufferEnd() const { return m_end; }
    void advanceTo(const char* p) { m_pos = p; }

private:
    struct OpenElement {
        uint32_t nameStart; // in m_names
        uint32_t nameSize;
        uint32_t localStart; // within the name
        uint32_t bindings;   // m_bindings.size() before the element's own declarations
        int32_t binding;     // its namespace, or kNoNamespace
        uint32_t kept;       // what startElement returned
    };
    // A prefix resolved, valid until the bindings in scope change.
    struct CachedPrefix {
        std::array<char, 23> prefix;
        uint8_t size;
        int32_t binding;
    };

    [[nodiscard]] bool refill();
    [[nodiscard]] bool encodingIsUtf8();
    [[noreturn]] void fail(const char* reason, const char* at) const;
    [[nodiscard]] const char* tagName(const char* p, std::string_view& name) const;

    void text();
    [[nodiscard]] bool markup();
    [[nodiscard]] bool startTag();
    [[nodiscard]] bool endTag();
    [[nodiscard]] bool special();
    [[nodiscard]] bool processingInstruction();

    const char* reference(const char* at, char* decoded, size_t& size) const;
    const char* utf8Sequence(const char* at) const;
    void checkCharacters(const char* first, const char* last) const;
    std::string_view normalised(std::string_view value, std::string& scratch) const;

    void openElement(const char* tagStart, std::string_view name, bool empty);
    void declare(const Attribute& attribute, const char* at);
    void checkDuplicateNames() const;
    void checkDuplicateResolvedNames(const char* tagStart) const;
    // The binding of `prefix` (empty: the default namespace), kNoNamespace when an element
    // without prefix has no default namespace; fails for a prefix nothing binds.
    [[nodiscard]] int32_t resolve(std::string_view prefix, const char* at);
    [[nodiscard]] const Binding* boundToUncached(std::string_view prefix);
    // The cache's entry for `prefix`, null when it has none.
    [[nodiscard]] const CachedPrefix* cached(std::string_view prefix) const
    {
        for (size_t i = 0; i < m_cached; ++i) {
            if (sameXmlName({m_cache[i].prefix.data(), m_cache[i].size}, prefix))
                return &m_cache[i];
        }
        return nullptr;
    }
    void popBindings(size_t keep);

    ByteSource& m_source;
    const std::string& m_part;

    std::unique_ptr<char[]> m_buffer; // m_capacity bytes and the null after the last one read
    size_t m_capacity = 0;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_bomSkipped = false;
    bool m_afterCr = false;        // text ended on a CR at the end of the buffer
    const char* m_stuck = nullptr; // where text() stopped for want of bytes
    uint64_t m_linesBefore = 0;    // line breaks in bytes already dropped from the buffer
    uint64_t m_dropped = 0;        // bytes already dropped
    bool m_stopped = false;

    bool m_rootSeen = false;
    bool m_rootClosed = false;
    std::vector<OpenElement> m_open;
    std::string m_names;
    std::vector<Binding> m_bindings;
    // Per prefix declared (empty: the default namespace), its bindings from outermost to
    // innermost: a tag with thousands of declarations resolves in constant time.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::vector<int32_t>, Hash, std::equal_to<>> m_scopes;
    std::vector<Attribute> m_attributes;
    std::string m_scratch; // a declaration's decoded URI
    std::array<CachedPrefix, 8> m_cache{};
    size_t m_cached = 0;    // entries of m_cache in use
    int m_defaultKind = -1; // kind of the default namespace, -1 until looked up again
};

} // namespace sw::excel::common
