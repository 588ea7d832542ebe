// Picks the section of a format that shows a value, and where a minus sign goes.
// Without conditions: one section serves all numbers (negatives get a minus sign); with two, the
// second shows negatives without a sign; with three, the third shows zero. A section holding only
// @ and literals, or the fourth, shows text. With conditions ([>=100]) the sections are tried in
// order, a section without a condition taking what the earlier ones left.
#include "convert/excel/numfmt/Render.h"

#include <cmath>

namespace sw::numfmt::detail {
namespace {

// Shown for a date or time outside 1900-01-00..9999-12-31, where Excel fills the column with #.
constexpr std::string_view kDateOutOfRange = "########";

struct Choice {
    const Section* section = nullptr;
    bool minus = false;
};

Choice choosePlain(const std::vector<Section>& sections, double value)
{
    if (value < 0 && sections.size() >= 2)
        return {&sections[1], false};
    if (value == 0 && sections.size() >= 3)
        return {&sections[2], false};
    return {&sections[0], value < 0};
}

Choice chooseConditional(const std::vector<Section>& sections, double value)
{
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        bool matches = s.condition.matches(value); // no condition: takes the rest
        if (!s.condition.present() && i == 0)
            matches = sections.size() == 1 || value >= 0;
        if (!matches)
            continue;
        // A second section tested as [<0] is a negative section: it shows the magnitude only.
        const bool negativeSection = i == 1 && s.condition.present() && s.condition.onlyNegative();
        return {&s, value < 0 && !negativeSection};
    }
    return {};
}

void appendSection(const Section& s, double magnitude, bool minus, excel::DateSystem dates, TextOut& out)
{
    if (s.kind == SectionKind::DateTime) {
        // The 1900 system has no negative dates or times; the 1904 system shows them with a sign.
        if (minus && dates == excel::DateSystem::Date1900) {
            out += kDateOutOfRange;
            return;
        }
        const size_t mark = out.size();
        if (minus)
            out += '-';
        if (!appendDateTime(s, magnitude, dates, out)) {
            out.truncate(mark);
            out += kDateOutOfRange;
        }
        return;
    }
    if (minus)
        out += '-';
    switch (s.kind) {
    case SectionKind::General:
        appendGeneralSection(s, magnitude, out);
        break;
    case SectionKind::Scientific:
        appendScientific(s, magnitude, out);
        break;
    case SectionKind::Fraction:
        appendFraction(s, magnitude, out);
        break;
    case SectionKind::Text:
    case SectionKind::Number:
        appendNumber(s, magnitude, out);
        break;
    case SectionKind::DateTime:
        break;
    }
}

} // namespace

void renderNumber(const Format& f, double value, excel::DateSystem dates, TextOut& out)
{
    if (!std::isfinite(value)) {
        out += "#NUM!";
        return;
    }
    if (f.numberSections.empty()) {
        appendGeneral(value, out);
        return;
    }
    const Choice c =
        f.hasConditions ? chooseConditional(f.numberSections, value) : choosePlain(f.numberSections, value);
    if (c.section == nullptr) {
        appendGeneral(value, out); // no section accepts the value
        return;
    }
    appendSection(*c.section, std::abs(value), c.minus, dates, out);
}

void renderText(const Format& f, std::string_view text, TextOut& out)
{
    if (!f.hasTextSection) {
        out += text;
        return;
    }
    for (const Token& t : f.textSection.tokens) {
        if (t.kind == TokenKind::TextValue)
            out += text;
        else
            out += t.text;
    }
}

} // namespace sw::numfmt::detail
