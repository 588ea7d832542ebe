#include "convert/excel/common/XmlStream.h"

#include "convert/excel/common/ResolvingXmlScanner.h"
#include "convert/excel/common/ZipPackage.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <unordered_map>

namespace sw::excel::common {
namespace {

constexpr char kSeparator = ' '; // cannot occur in a namespace URI
constexpr int kBufferSize = 256 * 1024;

// The namespaces that XML itself reserves (Namespaces in XML 1.0, 3).
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

} // namespace

XmlName splitXmlName(const char* name)
{
    const std::string_view full(name);
    const size_t space = full.rfind(kSeparator);
    if (space == std::string_view::npos)
        return {{}, full};
    return {full.substr(0, space), full.substr(space + 1)};
}

namespace {

class Resolver;

struct ParseState {
    XML_Parser parser = nullptr;
    const std::string* part = nullptr;
    XmlHandler* handler = nullptr;                   // for parseXml with an XmlHandler
    ResolvingXmlHandler* resolvingHandler = nullptr; // for parseXml with a ResolvingXmlHandler
    Resolver* resolver = nullptr;                    // with resolvingHandler
    std::exception_ptr failure;
    bool doctype = false;
    bool finishedEarly = false;

    // Expat is C: nothing may unwind through it. Failures are kept and rethrown after.
    // `call` returns whether the handler is done.
    template <typename Call> void guarded(Call call)
    {
        if (failure || finishedEarly)
            return;
        try {
            if (call()) {
                finishedEarly = true;
                XML_StopParser(parser, XML_FALSE);
            }
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    [[noreturn]] void fail(XML_Error error) const
    {
        throw FileError("part " + *part + " is not well-formed XML (line " +
                        std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + XML_ErrorString(error) +
                        ")");
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->handler->startElement(splitXmlName(name), attributes);
        return state->handler->done();
    });
}

void XMLCALL onEnd(void* data, const XML_Char* name)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->handler->endElement(splitXmlName(name));
        return state->handler->done();
    });
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->handler->characters({text, static_cast<size_t>(length)});
        return state->handler->done();
    });
}

// Resolves the prefixes of qualified names as expat reports them without namespace
// processing: the declarations of each start tag are bound until its end tag. Prefixes are
// found by hashing and duplicate attributes by sorting, so that a start tag with thousands
// of declarations or attributes costs no more than its size.
class Resolver {
public:
    explicit Resolver(const ParseState& state) : m_state(state)
    {
        m_scopes["xml"].emplace_back(kXmlNamespace);
    }

    // Binds the declarations of a start tag and resolves its attributes into attributes().
    void open(const char** attributes)
    {
        m_opened.push_back(m_declared.size());
        m_attributes.clear();
        bool declarations = false;
        for (const char** at = attributes; *at; at += 2) {
            if (isDeclaration(*at)) {
                declare((*at)[5] == '\0' ? std::string_view() : std::string_view(*at + 6), at[1]);
                declarations = true;
            }
        }
        size_t prefixed = 0;
        for (const char** at = attributes; *at; at += 2) {
            if (declarations && isDeclaration(*at))
                continue;
            const XmlName resolved = resolve(*at, false);
            prefixed += resolved.uri.empty() ? 0 : 1;
            m_attributes.push_back({resolved, at[1]});
        }
        if (prefixed > 1)
            checkDuplicates();
    }

    // Unbinds the declarations of the element that ends.
    void close()
    {
        for (size_t count = m_declared.size() - m_opened.back(); count > 0; --count) {
            const auto scope = m_scopes.find(m_declared.back());
            scope->second.pop_back();
            if (scope->second.empty())
                m_scopes.erase(scope);
            m_declared.pop_back();
        }
        m_opened.pop_back();
    }

    [[nodiscard]] XmlAttributes attributes() const { return m_attributes; }

    // A qualified name resolved: an element's without prefix is in the default namespace,
    // an attribute's in none.
    [[nodiscard]] XmlName resolve(const char* qualified, bool element) const
    {
        const std::string_view name(qualified);
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.size() == 1)
            return {element ? uriOf({}) : std::string_view(), name};
        // A prefix and a local name, neither empty, and no second colon.
        if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
            m_state.fail(XML_ERROR_INVALID_TOKEN);
        const std::string_view uri = uriOf(name.substr(0, colon));
        if (uri.empty())
            m_state.fail(XML_ERROR_UNBOUND_PREFIX);
        return {uri, name.substr(colon + 1)};
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    // xmlns="..." or xmlns:prefix="..."
    static bool isDeclaration(const char* name)
    {
        return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
    }

    // The URI a prefix (empty: the default namespace) is bound to; empty when none.
    [[nodiscard]] std::string_view uriOf(std::string_view prefix) const
    {
        const auto scope = m_scopes.find(prefix);
        return scope == m_scopes.end() ? std::string_view() : std::string_view(scope->second.back());
    }

    // The checks expat makes of a declaration with namespace processing.
    void declare(std::string_view prefix, std::string_view uri)
    {
        if (prefix == "xmlns")
            m_state.fail(XML_ERROR_RESERVED_PREFIX_XMLNS);
        if (prefix == "xml" && uri != kXmlNamespace)
            m_state.fail(XML_ERROR_RESERVED_PREFIX_XML);
        if (prefix != "xml" && (uri == kXmlNamespace || uri == kXmlnsNamespace))
            m_state.fail(XML_ERROR_RESERVED_NAMESPACE_URI);
        if (!prefix.empty() && uri.empty())
            m_state.fail(XML_ERROR_UNDECLARING_PREFIX);
        auto scope = m_scopes.find(prefix);
        if (scope == m_scopes.end())
            scope = m_scopes.emplace(std::string(prefix), std::vector<std::string>()).first;
        scope->second.emplace_back(uri);
        m_declared.emplace_back(prefix);
    }

    // Two prefixes bound to one namespace can name one attribute twice.
    void checkDuplicates()
    {
        m_sorted.clear();
        for (const XmlAttribute& attribute : m_attributes) {
            if (!attribute.name.uri.empty())
                m_sorted.push_back(attribute.name);
        }
        const auto order = [](const XmlName& a, const XmlName& b) {
            return a.local != b.local ? a.local < b.local : a.uri < b.uri;
        };
        std::sort(m_sorted.begin(), m_sorted.end(), order);
        for (size_t i = 1; i < m_sorted.size(); ++i) {
            if (m_sorted[i].local == m_sorted[i - 1].local && m_sorted[i].uri == m_sorted[i - 1].uri)
                m_state.fail(XML_ERROR_DUPLICATE_ATTRIBUTE);
        }
    }

    const ParseState& m_state;
    // Per prefix bound (empty: the default namespace), its URIs from outermost to innermost;
    // an empty URI is xmlns="" (no default namespace).
    std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> m_scopes;
    std::vector<std::string> m_declared; // the prefixes declared by the open elements, in order
    std::vector<size_t> m_opened;        // per open element: m_declared's size before it
    std::vector<XmlAttribute> m_attributes;
    std::vector<XmlName> m_sorted; // prefixed attribute names, for the duplicate check
};

void XMLCALL onResolvingStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->resolver->open(attributes);
        state->resolvingHandler->startElement(state->resolver->resolve(name, true),
                                              state->resolver->attributes());
        return state->resolvingHandler->done();
    });
}

void XMLCALL onResolvingEnd(void* data, const XML_Char* name)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->resolvingHandler->endElement(state->resolver->resolve(name, true));
        state->resolver->close();
        return state->resolvingHandler->done();
    });
}

void XMLCALL onResolvingCharacters(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] {
        state->resolvingHandler->characters({text, static_cast<size_t>(length)});
        return state->resolvingHandler->done();
    });
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto* state = static_cast<ParseState*>(data);
    state->doctype = true;
    XML_StopParser(state->parser, XML_FALSE);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using ParserPointer = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// Feeds the bytes of `reader` to `parser`, whose user data is `state`, to the end or until
// the handler is done.
void feed(XML_Parser parser, ByteSource& reader, ParseState& state)
{
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kBufferSize);
        if (!buffer)
            throw std::bad_alloc();
        const size_t got = reader.read(static_cast<char*>(buffer), kBufferSize);
        const XML_Status status = XML_ParseBuffer(parser, static_cast<int>(got), got == 0);
        if (state.failure)
            std::rethrow_exception(state.failure);
        if (state.doctype)
            throw FileError("part " + *state.part + " contains a DOCTYPE, which workbooks never use");
        if (state.finishedEarly)
            return;
        if (status != XML_STATUS_OK) {
            throw FileError("part " + *state.part + " is not well-formed XML (line " +
                            std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                            XML_ErrorString(XML_GetErrorCode(parser)) + ")");
        }
        if (got == 0)
            return;
    }
}

} // namespace

const char* attribute(const char** attributes, std::string_view uri, std::string_view local)
{
    for (; *attributes; attributes += 2) {
        const XmlName name = splitXmlName(*attributes);
        if (name.local == local && name.uri == uri)
            return attributes[1];
    }
    return nullptr;
}

const char* attribute(const char** attributes, std::string_view name)
{
    for (; *attributes; attributes += 2) {
        if (name == *attributes)
            return attributes[1];
    }
    return nullptr;
}

const char* attribute(XmlAttributes attributes, std::string_view uri, std::string_view local)
{
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.name.is(uri, local))
            return attribute.value;
    }
    return nullptr;
}

const char** ExpatAttributeList::build(XmlAttributes attributes)
{
    m_names.resize(attributes.size());
    m_list.clear();
    for (size_t i = 0; i < attributes.size(); ++i) {
        const XmlName& name = attributes[i].name;
        if (name.uri.empty()) {
            m_names[i].assign(name.local);
        } else {
            m_names[i].assign(name.uri);
            m_names[i] += kSeparator;
            m_names[i] += name.local;
        }
        m_list.push_back(m_names[i].c_str());
        m_list.push_back(attributes[i].value);
    }
    m_list.push_back(nullptr);
    return m_list.data();
}

void parsePart(const ZipPackage& package, const std::string& part, XmlHandler& handler)
{
    ZipPackage::Reader reader(package, part);
    parseXml(reader, part, handler);
}

void parseXml(ByteSource& reader, const std::string& part, XmlHandler& handler)
{
    const ParserPointer parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser)
        throw std::bad_alloc();
    ParseState state;
    state.parser = parser.get();
    state.part = &part;
    state.handler = &handler;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    feed(parser.get(), reader, state);
}

void parsePart(const ZipPackage& package, const std::string& part, ResolvingXmlHandler& handler)
{
    ZipPackage::Reader reader(package, part);
    parseXml(reader, part, handler);
}

namespace {

} // namespace

void parseXmlWithExpat(ByteSource& reader, const std::string& part, ResolvingXmlHandler& handler)
{
    // Without expat's namespace processing: the resolver does it.
    const ParserPointer parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw std::bad_alloc();
    ParseState state;
    state.parser = parser.get();
    state.part = &part;
    state.resolvingHandler = &handler;
    Resolver resolver(state);
    state.resolver = &resolver;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onResolvingStart, onResolvingEnd);
    XML_SetCharacterDataHandler(parser.get(), onResolvingCharacters);
    feed(parser.get(), reader, state);
}

void parseXml(ByteSource& reader, const std::string& part, ResolvingXmlHandler& handler)
{
    ResolvingXmlScanner(reader, part, handler).read();
}

} // namespace sw::excel::common
