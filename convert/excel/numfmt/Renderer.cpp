#include "convert/excel/numfmt/Renderer.h"

#include <algorithm>

#include "convert/excel/numfmt/FormatCode.h"
#include "convert/excel/numfmt/Render.h"

#include <functional>
#include <unordered_map>

namespace sw::numfmt {
namespace {

// A workbook with more distinct codes than this is hostile or generated; start over.
constexpr size_t kMaxCachedFormats = 4096;

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

bool isGeneral(std::string_view code)
{
    if (code.empty())
        return true;
    if (code.size() != 7)
        return false;
    constexpr std::string_view kGeneral = "general";
    for (size_t i = 0; i < 7; ++i) {
        const char c = code[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kGeneral[i])
            return false;
    }
    return true;
}

template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// True when some number section may put a zero or another digit before a number's first
// significant digit: two or more 0 placeholders leading a run of digits, or a literal digit
// before the first placeholder.
bool mayPadWithZeros(const detail::Format& format)
{
    for (const detail::Section& section : format.numberSections) {
        if (section.kind == detail::SectionKind::General || section.kind == detail::SectionKind::DateTime)
            continue;
        int leadingZeros = 0;
        bool placeholderSeen = false;
        for (const detail::Token& token : section.tokens) {
            if (token.kind == detail::TokenKind::Literal && !placeholderSeen &&
                token.text.find_first_of("0123456789") != std::string::npos)
                return true;
            if (token.kind != detail::TokenKind::Digit)
                continue;
            placeholderSeen = true;
            const bool leadingPart = token.part == detail::Part::Integer ||
                                     token.part == detail::Part::Whole ||
                                     token.part == detail::Part::Numerator;
            if (leadingPart && token.ch == '0' && ++leadingZeros >= 2)
                return true;
        }
    }
    return false;
}

} // namespace

// What compile() hands out: a compiled code, read back by the calls that take a handle.
struct CompiledCode final : excel::CompiledFormat {
    explicit CompiledCode(detail::Format format) : format(std::move(format)) {}
    detail::Format format;
};

namespace {

const detail::Format& formatOf(const excel::FormatHandle& handle)
{
    return static_cast<const CompiledCode*>(handle.compiled)->format;
}

} // namespace

struct Renderer::Cache {
    std::unordered_map<std::string, std::unique_ptr<CompiledCode>, StringHash, std::equal_to<>> formats;
    // Cells of a column mostly share one code: remember the last one.
    std::string lastCode;
    const CompiledCode* last = nullptr;
};

Renderer::Renderer() : m_cache(std::make_unique<Cache>())
{
}
Renderer::~Renderer() = default;

const CompiledCode& Renderer::compiled(std::string_view code) const
{
    Cache& c = *m_cache;
    if (c.last != nullptr && c.lastCode == code)
        return *c.last;
    auto it = c.formats.find(code);
    if (it == c.formats.end()) {
        if (c.formats.size() >= kMaxCachedFormats) {
            c.formats.clear();
            c.last = nullptr;
        }
        it = c.formats.emplace(std::string(code), std::make_unique<CompiledCode>(detail::compileFormat(code)))
                 .first;
    }
    c.lastCode.assign(code);
    c.last = it->second.get();
    return *c.last;
}

excel::FormatHandle Renderer::cachedHandle(std::string_view code) const
{
    return {code, isGeneral(code) ? nullptr : &compiled(code)};
}

std::string Renderer::renderNumber(double value, std::string_view formatCode, excel::DateSystem dates) const
{
    std::string out;
    renderNumber(value, cachedHandle(formatCode), dates, out);
    return out;
}

std::string Renderer::render(const excel::CellValue& value, std::string_view formatCode,
                             excel::DateSystem dates) const
{
    std::string out;
    renderInto(value, cachedHandle(formatCode), dates, out);
    return out;
}

excel::FormatTraits Renderer::formatTraits(std::string_view formatCode) const
{
    using Kind = excel::FormatTraits::Kind;
    if (isGeneral(formatCode))
        return {};
    const detail::Format& format = compiled(formatCode).format;
    if (format.numberSections.empty())
        return {format.hasTextSection ? Kind::Text : Kind::Number, false, false};
    const detail::Section& section = format.numberSections.front();
    if (section.kind == detail::SectionKind::Text)
        return {Kind::Text, false, false};
    if (section.kind != detail::SectionKind::DateTime) {
        const int decimals =
            section.kind == detail::SectionKind::Number ? section.fractionDigits + section.scale : 0;
        return {Kind::Number, false, mayPadWithZeros(format), std::max(0, decimals)};
    }
    bool date = false;
    bool time = false;
    bool elapsed = false;
    for (const detail::Token& token : section.tokens) {
        switch (token.kind) {
        case detail::TokenKind::Year:
        case detail::TokenKind::Month:
        case detail::TokenKind::Day:
            date = true;
            break;
        case detail::TokenKind::Elapsed:
            elapsed = true;
            break;
        case detail::TokenKind::Hour:
        case detail::TokenKind::Minute:
        case detail::TokenKind::Second:
        case detail::TokenKind::SubSecond:
        case detail::TokenKind::AmPm:
            time = true;
            break;
        default:
            break;
        }
    }
    const bool subSeconds = section.subSecondDigits > 0;
    if (elapsed)
        return {Kind::Elapsed, subSeconds};
    if (date)
        return {time ? Kind::DateTime : Kind::Date, subSeconds};
    return {Kind::Time, subSeconds};
}

std::unique_ptr<excel::CompiledFormat> Renderer::compile(std::string_view formatCode) const
{
    if (isGeneral(formatCode))
        return nullptr;
    return std::make_unique<CompiledCode>(detail::compileFormat(formatCode));
}

void Renderer::renderNumber(double value, const excel::FormatHandle& format, excel::DateSystem dates,
                            std::string& out) const
{
    detail::TextOut text;
    if (format.compiled == nullptr)
        detail::appendGeneral(value, text);
    else
        detail::renderNumber(formatOf(format), value, dates, text);
    out.assign(text.view());
}

void Renderer::renderText(std::string_view value, const excel::FormatHandle& format, excel::DateSystem,
                          std::string& out) const
{
    if (format.compiled == nullptr) {
        out.assign(value);
        return;
    }
    detail::TextOut text;
    detail::renderText(formatOf(format), value, text);
    out.assign(text.view());
}

void Renderer::renderInto(const excel::CellValue& value, const excel::FormatHandle& format,
                          excel::DateSystem dates, std::string& out) const
{
    std::visit(Overloaded{
                   [&](std::monostate) { out.clear(); },
                   [&](double v) { renderNumber(v, format, dates, out); },
                   [&](const std::string& text) { renderText(text, format, dates, out); },
                   [&](bool b) { out.assign(b ? "TRUE" : "FALSE"); },
                   [&](const excel::ErrorCode& e) { out.assign(e.code); },
               },
               value);
}

std::string formatGeneral(double value)
{
    detail::TextOut out;
    detail::appendGeneral(value, out);
    return out.str();
}

} // namespace sw::numfmt
