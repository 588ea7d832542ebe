#include "convert/excel/xlsx/detail/SheetScanner.h"

#include "convert/excel/xlsx/detail/SheetBuilder.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <array>
#include <cstring>
#include <optional>

namespace sw::xlsx::detail {
namespace {

using excel::common::bytesStartWith;
using excel::common::kPlainXmlText;

// What namespaceKind makes of the SpreadsheetML main namespace, Transitional or Strict.
constexpr uint8_t kSpreadsheet = 1;
// SheetElement kept with an element of that namespace, flagged so that 0 stays "another".
constexpr uint32_t kSpreadsheetElement = 0x100;

// Bytes of the attribute values the usual cell form carries: references, styles and types.
constexpr std::array<bool, 256> kAlphanumeric = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return table;
}();

} // namespace

// The r, t and s attributes of a row or cell and the ref of a merged area, as SheetBuilder
// asks for them.
struct SheetScanner::AttributeView {
    std::optional<std::string_view> r;
    std::optional<std::string_view> t;
    std::optional<std::string_view> s;
    std::optional<std::string_view> ref;
    [[nodiscard]] std::optional<std::string_view> get(std::string_view name) const
    {
        return name == "r" ? r : name == "t" ? t : name == "s" ? s : name == "ref" ? ref : std::nullopt;
    }
};

SheetScanner::SheetScanner(ByteSource& source, const std::string& part, SheetBuilder& builder)
    : XmlScanner(source, part), m_builder(builder)
{
}

uint8_t SheetScanner::namespaceKind(std::string_view uri) const
{
    return isSpreadsheetNamespace(uri) ? kSpreadsheet : 0;
}

uint32_t SheetScanner::startElement(std::string_view local, const Binding* ns)
{
    if (!ns || ns->kind != kSpreadsheet)
        return 0;
    const SheetElement element = sheetElement(local);
    AttributeView view;
    if (m_builder.wantsAttributes(element)) {
        // A cell or row reads r, t and s, a merged area ref: pick them out in one pass.
        for (const Attribute& attribute : attributes()) {
            const std::string_view name = attribute.name;
            if (name == "ref") {
                view.ref = decoded(attribute, m_valueScratch[3]);
                continue;
            }
            if (name.size() != 1)
                continue;
            switch (name[0]) {
            case 'r':
                view.r = decoded(attribute, m_valueScratch[0]);
                break;
            case 't':
                view.t = decoded(attribute, m_valueScratch[1]);
                break;
            case 's':
                view.s = decoded(attribute, m_valueScratch[2]);
                break;
            default:
                break;
            }
        }
    }
    m_builder.start(element, view);
    return kSpreadsheetElement | static_cast<uint32_t>(element);
}

void SheetScanner::endElement(std::string_view, const Binding*, uint32_t kept)
{
    if (kept & kSpreadsheetElement)
        m_builder.end(static_cast<SheetElement>(kept & 0xff));
}

bool SheetScanner::capturing() const
{
    return m_builder.capturing();
}

void SheetScanner::characters(std::string_view text)
{
    m_builder.characters(text);
}

void SheetScanner::finished()
{
    m_builder.finish();
}

bool SheetScanner::fastElement()
{
    // Nearly every element of a worksheet is a cell of the usual form: read it in one go.
    return position()[1] == 'c' && m_builder.wantsAttributes(SheetElement::Cell) &&
           defaultKind() == kSpreadsheet && plainCell();
}

// A cell of the form writers use for nearly every cell, taken whole: <c> in the default
// namespace, which is SpreadsheetML,
// with only r, s and t attributes of letters and digits, each after one or more spaces, and
// either empty or holding an optional attribute-free <f> and a <v>, both of plain text, with
// nothing between them. Returns false, having consumed and fed nothing, for any other form
// or when the buffer ends inside the cell: the general path then reads it, faults included.
bool SheetScanner::plainCell()
{
    const char* p = position() + 2; // after "<c"
    const char* const end = bufferEnd();
    std::optional<std::string_view> attributes[3]; // r, s, t
    while (p < end && *p == ' ') {
        do
            ++p;
        while (p < end && *p == ' ');
        if (end - p < 4 || p[1] != '=' || (p[2] != '"' && p[2] != '\''))
            return false;
        const int index = *p == 'r' ? 0 : *p == 's' ? 1 : *p == 't' ? 2 : -1;
        if (index < 0 || attributes[index])
            return false;
        const char quote = p[2];
        const char* const value = p + 3;
        p = value;
        while (p < end && kAlphanumeric[static_cast<unsigned char>(*p)])
            ++p;
        if (p == end || *p != quote)
            return false;
        attributes[index] = std::string_view(value, static_cast<size_t>(p - value));
        ++p;
    }
    if (end - p < 2)
        return false;
    const auto plainTextEnd = [end](const char* from) {
        while (from < end && kPlainXmlText[static_cast<unsigned char>(*from)])
            ++from;
        return from;
    };
    bool formula = false;
    std::optional<std::string_view> value;
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
    } else if (p[0] == '>') {
        ++p;
        if (bytesStartWith(p, end, "<f>")) {
            p = plainTextEnd(p + 3);
            if (!bytesStartWith(p, end, "</f>"))
                return false;
            p += 4;
            formula = true;
        }
        if (!bytesStartWith(p, end, "<v>"))
            return false;
        const char* const text = p + 3;
        p = plainTextEnd(text);
        if (!bytesStartWith(p, end, "</v></c>"))
            return false;
        value = std::string_view(text, static_cast<size_t>(p - text));
        p += 8;
    } else {
        return false;
    }
    advanceTo(p);
    m_builder.plainCell(attributes[0], attributes[2], attributes[1], formula, value);
    return true;
}

} // namespace sw::xlsx::detail
