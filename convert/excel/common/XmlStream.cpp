#include "convert/excel/common/XmlStream.h"

#include "convert/excel/common/ZipPackage.h"

#include <expat.h>

#include <exception>
#include <memory>
#include <new>

namespace sw::excel::common {
namespace {

constexpr char kSeparator = ' '; // cannot occur in a namespace URI
constexpr int kBufferSize = 256 * 1024;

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

struct ParseState {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    std::exception_ptr failure;
    bool doctype = false;
    bool finishedEarly = false;

    // Expat is C: nothing may unwind through it. Failures are kept and rethrown after.
    template <typename Call> void guarded(Call call)
    {
        if (failure || finishedEarly)
            return;
        try {
            call();
            if (handler->done()) {
                finishedEarly = true;
                XML_StopParser(parser, XML_FALSE);
            }
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] { state->handler->startElement(splitXmlName(name), attributes); });
}

void XMLCALL onEnd(void* data, const XML_Char* name)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] { state->handler->endElement(splitXmlName(name)); });
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ParseState*>(data);
    state->guarded([&] { state->handler->characters({text, static_cast<size_t>(length)}); });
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

void parsePart(const ZipPackage& package, const std::string& part, XmlHandler& handler)
{
    ZipPackage::Reader reader(package, part);
    parseXml(reader, part, handler);
}

void parseXml(ByteSource& reader, const std::string& part, XmlHandler& handler)
{
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser)
        throw std::bad_alloc();
    ParseState state;
    state.parser = parser.get();
    state.handler = &handler;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);

    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kBufferSize);
        if (!buffer)
            throw std::bad_alloc();
        const size_t got = reader.read(static_cast<char*>(buffer), kBufferSize);
        const XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(got), got == 0);
        if (state.failure)
            std::rethrow_exception(state.failure);
        if (state.doctype)
            throw FileError("part " + part + " contains a DOCTYPE, which workbooks never use");
        if (state.finishedEarly)
            return;
        if (status != XML_STATUS_OK) {
            throw FileError("part " + part + " is not well-formed XML (line " +
                            std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                            XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
        }
        if (got == 0)
            return;
    }
}

} // namespace sw::excel::common
