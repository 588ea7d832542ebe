#include "convert/excel/ods/detail/StyleSheet.h"

#include "convert/excel/common/XmlScanner.h"
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/ods/detail/Namespaces.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace sw::ods::detail {
namespace {

using excel::common::attribute;
using excel::common::XmlName;
using Kind = StylePart::Kind;

// Elements in one number style: far beyond any real style; more is a damaged or hostile file.
constexpr size_t kMaxParts = 256;
// Characters of literal text in one number style, likewise.
constexpr size_t kMaxStyleText = 1024;
// Steps along style:parent-style-name: real chains have two or three; more is a cycle.
constexpr int kMaxParentSteps = 64;
// The largest fixed or greatest denominator a fraction is shown with.
constexpr int kMaxDenominator = 999999999;

std::optional<NumberStyle::Kind> styleKindOf(std::string_view local)
{
    using SK = NumberStyle::Kind;
    static constexpr std::pair<std::string_view, SK> kKinds[] = {
        {"number-style", SK::Number}, {"currency-style", SK::Currency}, {"percentage-style", SK::Percentage},
        {"date-style", SK::Date},     {"time-style", SK::Time},         {"boolean-style", SK::Boolean},
        {"text-style", SK::Text},
    };
    for (const auto& [name, kind] : kKinds) {
        if (name == local)
            return kind;
    }
    return std::nullopt;
}

std::optional<Kind> partKindOf(std::string_view local)
{
    static constexpr std::pair<std::string_view, Kind> kParts[] = {
        {"text", Kind::Text},
        {"number", Kind::Number},
        {"scientific-number", Kind::Scientific},
        {"fraction", Kind::Fraction},
        {"currency-symbol", Kind::CurrencySymbol},
        {"text-content", Kind::TextContent},
        {"boolean", Kind::Boolean},
        {"day", Kind::Day},
        {"month", Kind::Month},
        {"year", Kind::Year},
        {"day-of-week", Kind::DayOfWeek},
        {"hours", Kind::Hours},
        {"minutes", Kind::Minutes},
        {"seconds", Kind::Seconds},
        {"am-pm", Kind::AmPm},
    };
    for (const auto& [name, kind] : kParts) {
        if (name == local)
            return kind;
    }
    return std::nullopt; // era, week-of-year, quarter, fill-character, ...: no code says them
}

// An attribute of the number namespace, or of LibreOffice's where it wrote it there first.
const char* numberAttribute(const char** attributes, std::string_view local)
{
    if (const char* value = attribute(attributes, kNumberNs, local))
        return value;
    return attribute(attributes, kLoExtNs, local);
}

bool isTrue(const char** attributes, std::string_view local)
{
    const char* value = numberAttribute(attributes, local);
    return value && std::string_view(value) == "true";
}

// A whole number from 0 to `max`; kAbsent or kInvalid.
int readCount(const char** attributes, std::string_view local, int max = kMaxDigits)
{
    const char* text = numberAttribute(attributes, local);
    if (!text)
        return kAbsent;
    const std::string_view view(text);
    int value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value < 0 || value > max)
        return kInvalid;
    return value;
}

// A language other than English named by number:language or number:rfc-language-tag.
bool isForeign(const char** attributes)
{
    std::string_view language;
    if (const char* value = attribute(attributes, kNumberNs, "language"))
        language = value;
    else if (const char* tag = attribute(attributes, kNumberNs, "rfc-language-tag"))
        language = std::string_view(tag).substr(0, std::string_view(tag).find('-'));
    if (language.empty())
        return false;
    return !(language.size() == 2 && (language[0] | 0x20) == 'e' && (language[1] | 0x20) == 'n');
}

bool skipSpaces(std::string_view text, size_t& at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at < text.size();
}

// The condition of a style:map in a number style: "value()>=0", "value() != 5", ...
std::optional<StyleMap> parseCondition(std::string_view text)
{
    size_t at = 0;
    constexpr std::string_view kValue = "value()";
    if (!skipSpaces(text, at) || text.substr(at, kValue.size()) != kValue)
        return std::nullopt;
    at += kValue.size();
    if (!skipSpaces(text, at))
        return std::nullopt;
    static constexpr std::pair<std::string_view, StyleMap::Op> kOperators[] = {
        {">=", StyleMap::Op::Ge}, {"<=", StyleMap::Op::Le}, {"!=", StyleMap::Op::Ne},
        {"<>", StyleMap::Op::Ne}, {"==", StyleMap::Op::Eq}, {">", StyleMap::Op::Gt},
        {"<", StyleMap::Op::Lt},  {"=", StyleMap::Op::Eq},
    };
    StyleMap map;
    bool found = false;
    for (const auto& [spelling, op] : kOperators) {
        if (text.substr(at, spelling.size()) == spelling) {
            map.op = op;
            at += spelling.size();
            found = true;
            break;
        }
    }
    if (!found || !skipSpaces(text, at))
        return std::nullopt;
    if (text[at] == '+')
        ++at;
    size_t end = text.size();
    while (end > at && text[end - 1] == ' ')
        --end;
    const auto [last, error] = std::from_chars(text.data() + at, text.data() + end, map.operand);
    if (error != std::errc() || last != text.data() + end)
        return std::nullopt;
    return map;
}

class StylesPartHandler final : public excel::common::XmlHandler {
public:
    explicit StylesPartHandler(StyleSheet& sheet) : m_sheet(sheet) {}

    void startElement(const XmlName& name, const char** attributes) override
    {
        ++m_depth;
        if (m_containerDepth != 0) {
            m_sheet.startElement(name, attributes);
        } else if (m_depth == 2 && (name.is(kOfficeNs, "styles") || name.is(kOfficeNs, "automatic-styles"))) {
            m_containerDepth = m_depth;
            m_sheet.beginContainer(name.local == "styles" ? StyleOrigin::Common
                                                          : StyleOrigin::StylesAutomatic);
        }
    }
    void endElement(const XmlName& name) override
    {
        if (m_depth == m_containerDepth)
            m_containerDepth = 0;
        else if (m_containerDepth != 0)
            m_sheet.endElement(name);
        --m_depth;
    }
    void characters(std::string_view text) override
    {
        if (m_containerDepth != 0)
            m_sheet.characters(text);
    }

private:
    StyleSheet& m_sheet;
    int m_depth = 0;
    int m_containerDepth = 0;
};

} // namespace

void StyleSheet::beginContainer(StyleOrigin origin)
{
    m_origin = origin;
    m_depth = 0;
    m_inNumberStyle = false;
    m_text = nullptr;
}

void StyleSheet::startElement(const XmlName& name, const char** attributes)
{
    ++m_depth;
    if (m_depth == 1) {
        if (name.uri == kNumberNs) {
            if (const auto kind = styleKindOf(name.local))
                startNumberStyle(*kind, attributes);
        } else if (name.is(kStyleNs, "style") || name.is(kStyleNs, "default-style")) {
            startCellStyle(attributes, name.local == "default-style");
        }
        return;
    }
    if (!m_inNumberStyle)
        return;
    if (m_depth == 2) {
        const size_t parts = m_style.parts.size();
        if (name.is(kStyleNs, "map"))
            startMap(attributes);
        else if (!name.is(kStyleNs, "text-properties")) // colours do not change the text
            startStylePart(name, attributes);
        m_inNumberPart = m_style.parts.size() > parts && m_style.parts.back().kind == Kind::Number;
        return;
    }
    // Texts embedded in the integer digits of a number; nothing else nests in a style's parts.
    const bool embedded = m_depth == 3 && m_inNumberPart && name.is(kNumberNs, "embedded-text");
    if (!embedded || m_style.unsupported) {
        m_style.unsupported = true;
        return;
    }
    StylePart& number = m_style.parts.back();
    const int position = readCount(attributes, "position");
    if (position < 0 || number.embedded.size() >= kMaxParts) {
        m_style.unsupported = true;
        return;
    }
    number.embedded.emplace_back(position, std::string());
    collectText(number.embedded.back().second);
}

void StyleSheet::endElement(const XmlName&)
{
    if (m_text && m_depth == m_textDepth)
        m_text = nullptr;
    if (m_depth == 2)
        m_inNumberPart = false;
    if (m_depth == 1 && m_inNumberStyle) {
        m_inNumberStyle = false;
        if (!m_name.empty())
            m_numberStyles[static_cast<size_t>(m_origin)].emplace(std::move(m_name), std::move(m_style));
    }
    --m_depth;
}

void StyleSheet::characters(std::string_view text)
{
    if (!m_text || m_depth != m_textDepth)
        return;
    m_textSize += text.size();
    if (m_textSize > kMaxStyleText) {
        m_style.unsupported = true;
        m_text = nullptr;
        return;
    }
    m_text->append(text);
}

void StyleSheet::collectText(std::string& target)
{
    m_text = &target;
    m_textDepth = m_depth;
}

void StyleSheet::startNumberStyle(NumberStyle::Kind kind, const char** attributes)
{
    m_inNumberStyle = true;
    const char* name = attribute(attributes, kStyleNs, "name");
    m_name = name ? name : "";
    m_style = NumberStyle();
    m_style.kind = kind;
    m_style.foreign = isForeign(attributes);
    const char* truncate = numberAttribute(attributes, "truncate-on-overflow");
    m_style.truncateOnOverflow = !(truncate && std::string_view(truncate) == "false");
    // Digits of another script (number:transliteration-format other than "1").
    const char* digits = numberAttribute(attributes, "transliteration-format");
    if (digits && std::string_view(digits) != "1")
        m_style.unsupported = true;
    m_textSize = 0;
}

void StyleSheet::startStylePart(const XmlName& name, const char** attributes)
{
    const auto kind = name.uri == kNumberNs ? partKindOf(name.local) : std::nullopt;
    if (!kind || m_style.parts.size() >= kMaxParts) {
        m_style.unsupported = true;
        return;
    }
    StylePart& part = m_style.parts.emplace_back();
    part.kind = *kind;
    part.foreign = isForeign(attributes);
    const char* style = numberAttribute(attributes, "style");
    part.longForm = style && std::string_view(style) == "long";
    part.textual = isTrue(attributes, "textual");
    part.grouping = isTrue(attributes, "grouping");
    const char* sign = numberAttribute(attributes, "forced-exponent-sign");
    part.forcedExponentSign = !(sign && std::string_view(sign) == "false");
    part.decimalPlaces = readCount(attributes, "decimal-places");
    part.minDecimalPlaces = readCount(attributes, "min-decimal-places");
    part.minIntegerDigits = readCount(attributes, "min-integer-digits");
    part.minExponentDigits = readCount(attributes, "min-exponent-digits");
    part.exponentInterval = readCount(attributes, "exponent-interval");
    part.minNumeratorDigits = readCount(attributes, "min-numerator-digits");
    part.maxNumeratorDigits = readCount(attributes, "max-numerator-digits");
    part.minDenominatorDigits = readCount(attributes, "min-denominator-digits");
    part.denominatorValue = readCount(attributes, "denominator-value", kMaxDenominator);
    const int greatest = readCount(attributes, "max-denominator-value", kMaxDenominator);
    part.maxDenominatorDigits = greatest < 0 ? greatest : static_cast<int>(std::to_string(greatest).size());
    if (const char* factor = numberAttribute(attributes, "display-factor")) {
        const std::string_view view(factor);
        static constexpr std::string_view kFactors[] = {"1", "1000", "1000000", "1000000000"};
        const auto* found = std::find(std::begin(kFactors), std::end(kFactors), view);
        if (found == std::end(kFactors))
            m_style.unsupported = true;
        else
            part.displayThousands = static_cast<int>(found - std::begin(kFactors));
    }
    const char* calendar = numberAttribute(attributes, "calendar");
    if (numberAttribute(attributes, "decimal-replacement") ||
        (calendar && std::string_view(calendar) != "gregorian"))
        m_style.unsupported = true;
    if (part.kind == Kind::Text || part.kind == Kind::CurrencySymbol)
        collectText(part.text);
}

void StyleSheet::startMap(const char** attributes)
{
    const char* condition = attribute(attributes, kStyleNs, "condition");
    const char* target = attribute(attributes, kStyleNs, "apply-style-name");
    auto map = condition ? parseCondition(condition) : std::nullopt;
    if (!map || !target || m_style.maps.size() >= 3) {
        m_style.unsupported = true;
        return;
    }
    map->styleName = target;
    m_style.maps.push_back(std::move(*map));
}

void StyleSheet::startCellStyle(const char** attributes, bool isDefault)
{
    const char* family = attribute(attributes, kStyleNs, "family");
    if (!family || std::string_view(family) != "table-cell")
        return;
    const char* dataStyle = attribute(attributes, kStyleNs, "data-style-name");
    if (isDefault) {
        if (dataStyle && m_origin == StyleOrigin::Common)
            m_defaultDataStyle = dataStyle;
        return;
    }
    const char* name = attribute(attributes, kStyleNs, "name");
    if (!name)
        return;
    CellStyle style;
    if (const char* parent = attribute(attributes, kStyleNs, "parent-style-name"))
        style.parent = parent;
    if (dataStyle)
        style.dataStyle = dataStyle;
    m_cellStyles[static_cast<size_t>(m_origin)].emplace(name, std::move(style));
}

const NumberStyle* StyleSheet::numberStyle(std::string_view name) const
{
    for (const auto& styles : m_numberStyles) {
        if (const auto found = styles.find(name); found != styles.end())
            return &found->second;
    }
    return nullptr;
}

const StyleSheet::CellStyle* StyleSheet::cellStyle(std::string_view name) const
{
    for (const auto& styles : m_cellStyles) {
        if (const auto found = styles.find(name); found != styles.end())
            return &found->second;
    }
    return nullptr;
}

uint32_t StyleSheet::codeOfCellStyle(std::string_view name)
{
    for (size_t i = 0; i < m_recentUsed; ++i) {
        if (excel::common::sameXmlName(m_recent[i].name, name))
            return m_recent[i].code;
    }
    uint32_t code = 0;
    if (const auto found = m_cellCodes.find(name); found != m_cellCodes.end()) {
        code = found->second;
    } else {
        code = resolveCellStyle(name);
        m_cellCodes.emplace(name, code);
    }
    RecentStyle& recent = m_recent[m_recentNext];
    recent.name.assign(name);
    recent.code = code;
    m_recentNext = (m_recentNext + 1) % m_recent.size();
    m_recentUsed = std::min(m_recentUsed + 1, m_recent.size());
    return code;
}

uint32_t StyleSheet::codeOfDefaultStyle()
{
    if (!m_defaultCode)
        m_defaultCode = m_defaultDataStyle ? codeOfDataStyle(*m_defaultDataStyle) : 0;
    return *m_defaultCode;
}

uint32_t StyleSheet::resolveCellStyle(std::string_view name)
{
    std::string_view current = name;
    for (int step = 0; step < kMaxParentSteps; ++step) {
        const CellStyle* style = cellStyle(current);
        if (!style || (!style->dataStyle && !style->parent))
            return codeOfDefaultStyle();
        if (style->dataStyle)
            return codeOfDataStyle(*style->dataStyle);
        current = *style->parent;
    }
    return 0; // parents that go round in a circle
}

uint32_t StyleSheet::codeOfDataStyle(std::string_view name)
{
    if (const auto found = m_dataCodes.find(name); found != m_dataCodes.end())
        return found->second;
    if (m_dataCodes.size() + 1 >= kMaxNumberCodes)
        return 0;
    uint32_t index = 0;
    const NumberStyle* style = numberStyle(name);
    if (style && style->kind != NumberStyle::Kind::Text) {
        const auto code =
            translateNumberStyle(*style, [this](std::string_view target) { return numberStyle(target); });
        if (code && *code != "General")
            index = m_codes.intern(*code);
    }
    m_dataCodes.emplace(name, index);
    return index;
}

void readStyles(excel::common::ByteSource& source, const std::string& part, StyleSheet& sheet)
{
    StylesPartHandler handler(sheet);
    excel::common::parseXml(source, part, handler);
}

void readStylesPart(const excel::common::ZipPackage& package, StyleSheet& sheet)
{
    if (!package.contains("styles.xml"))
        return;
    StylesPartHandler handler(sheet);
    try {
        excel::common::parsePart(package, "styles.xml", handler);
    } catch (const excel::common::FileError&) {
        // The styles read before the damage stay; cells of the others show their stored texts.
    }
}

} // namespace sw::ods::detail
