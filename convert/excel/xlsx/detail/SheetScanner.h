// A purpose-built reader of worksheet XML in UTF-8: the hot path of reading a workbook. It
// checks what a cell's meaning depends on (tags, quoting, references, namespaces) and hands
// SpreadsheetML elements straight to a SheetBuilder, without building names or attribute
// lists for expat-style callbacks.
#pragma once

#include "convert/excel/common/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::xlsx::detail {

using excel::common::ByteSource;
class SheetBuilder;
enum class SheetElement : uint8_t;

// Reads one worksheet part from `source` in pieces (one working buffer, grown only for a
// single token longer than it) and feeds `builder`.
//
// It handles every XML form a writer may use: namespace prefixes and default namespaces
// (Transitional and Strict URIs), the five predefined entity references and character
// references, CDATA sections, comments, processing instructions, ' or " quoting, line-end
// and attribute-value normalisation. It refuses a DOCTYPE and, like expat, mismatched or
// unclosed tags, bad references, unbound prefixes, duplicate attributes, forbidden control
// characters and malformed UTF-8 in text and attribute values. Errors are FileError
// "part P is not well-formed XML (line N: reason)" with expat's wording of the reason.
//
//   SheetScanner scanner(reader, "xl/worksheets/sheet1.xml", builder);
//   if (!scanner.run())
//       ... // another encoding: parse scanner.buffered() and the rest of reader with expat
class SheetScanner {
public:
    SheetScanner(ByteSource& source, const std::string& part, SheetBuilder& builder);
    ~SheetScanner();
    SheetScanner(const SheetScanner&) = delete;
    SheetScanner& operator=(const SheetScanner&) = delete;

    // Reads the whole part. Returns false, having fed nothing to the builder, when the part
    // is not in UTF-8 (a UTF-16 byte order mark or another declared encoding).
    [[nodiscard]] bool run();
    // After run() returned false: the bytes read so far, from the start of the part.
    [[nodiscard]] std::string_view buffered() const;

private:
    struct Attribute {
        std::string_view name;  // qualified name
        std::string_view value; // raw, between the quotes
        bool plain;             // no reference or blank to normalise
    };
    struct Binding {
        std::string prefix; // empty for the default namespace
        bool spreadsheet;   // bound to a SpreadsheetML main namespace URI
        bool bound;         // false for xmlns="" (no default namespace)
    };
    struct OpenElement {
        uint32_t nameStart; // in m_names
        uint32_t nameSize;
        uint32_t bindings; // m_bindings.size() before the element's own declarations
        SheetElement element;
        bool spreadsheet;
    };
    struct AttributeView;

    [[nodiscard]] bool refill();
    [[nodiscard]] bool encodingIsUtf8();
    [[noreturn]] void fail(const char* reason, const char* at) const;
    // The tag name starting at `p` into `name`: returns where it ends, or null when the buffer
    // ends inside it; fails when no name starts at `p`.
    [[nodiscard]] const char* tagName(const char* p, std::string_view& name) const;

    void text();
    [[nodiscard]] bool markup();
    [[nodiscard]] bool endTag();
    [[nodiscard]] bool startTag();
    [[nodiscard]] bool plainCell();
    // True when the last prefix resolved, still valid, is the empty one and names SpreadsheetML:
    // an unprefixed element here is SpreadsheetML (else the general path resolves it).
    [[nodiscard]] bool defaultIsSpreadsheet() const
    {
        return m_cacheValid && m_cachedPrefix.empty() && m_cachedSpreadsheet;
    }
    [[nodiscard]] bool special();
    [[nodiscard]] bool processingInstruction();

    const char* reference(const char* at, char* decoded, size_t& size);
    const char* utf8Sequence(const char* at);
    void checkCharacters(const char* first, const char* last);
    void openElement(const char* tagStart, std::string_view name, bool empty);
    void checkAttributePrefixes(const char* tagStart);
    [[nodiscard]] bool resolve(std::string_view prefix, const char* at, bool& spreadsheet);
    void declare(const Attribute& attribute, const char* at);
    // The value of an attribute with references replaced and blanks normalised.
    std::string_view decoded(const Attribute& attribute, std::string& scratch)
    {
        return attribute.plain ? attribute.value : normalised(attribute, scratch);
    }
    std::string_view normalised(const Attribute& attribute, std::string& scratch);

    ByteSource& m_source;
    const std::string& m_part;
    SheetBuilder& m_builder;

    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_bomSkipped = false;
    bool m_afterCr = false;          // text ended on a CR at the end of the buffer
    const char* m_stuck = nullptr;   // where text() stopped for want of bytes
    uint64_t m_linesBefore = 0; // line breaks in bytes already dropped from the buffer
    uint64_t m_dropped = 0;     // bytes already dropped

    bool m_rootSeen = false;
    bool m_rootClosed = false;
    std::vector<OpenElement> m_open;
    std::string m_names;
    std::vector<Binding> m_bindings;
    std::vector<Attribute> m_attributes;
    std::string m_scratch;
    std::string m_valueScratch[3];
    // The last prefix resolved and its result, valid while the bindings stay the same.
    std::string m_cachedPrefix;
    bool m_cachedSpreadsheet = false;
    bool m_cacheValid = false;
};

} // namespace sw::xlsx::detail
