#include "convert/excel/ods/detail/CellFormats.h"

namespace sw::ods::detail {
namespace {

// Day serials from 1899-12-30: 1900-03-01, from which the 1900 date system counts days as the
// calendar does (before it, it keeps a 29 February 1900), and 10000-01-01, where it ends.
constexpr double kFirstTrueSerial = 61;
constexpr double kEndSerial = 2958466;

} // namespace

std::string CellFormats::code(const StoredCell& cell) const
{
    if (cell.format != 0)
        return m_codes.code(cell.format);
    return cell.kind == CellKind::Number ? formatCodeOf(cell.meaning) : "General";
}

void CellFormats::text(const StoredCell& cell, const StringPool& texts, std::string& out)
{
    if (!rendersValue(cell)) {
        out.assign(texts.get(cell.text));
        return;
    }
    // Dates count from 1899-12-30, as in the 1900 system from March 1900 on.
    m_renderer.renderNumber(cell.number, m_codes.compiled(cell.format, m_renderer),
                            excel::DateSystem::Date1900, out);
}

bool CellFormats::rendersValue(const StoredCell& cell)
{
    return cell.format != 0 && (cell.kind == CellKind::Number || cell.kind == CellKind::Bool) &&
           inDateRange(cell.format, cell.number);
}

void CellFormats::prepareAll()
{
    for (uint32_t format = 0; format < m_codes.size(); ++format)
        (void)kindOf(format);
    m_codes.compileAll(m_renderer);
}

excel::FormatTraits::Kind CellFormats::kindOf(uint32_t format)
{
    if (format >= m_kinds.size())
        m_kinds.resize(format + 1);
    auto& kind = m_kinds[format];
    if (!kind)
        kind = m_renderer.formatTraits(m_codes.code(format)).kind;
    return *kind;
}

bool CellFormats::inDateRange(uint32_t format, double value)
{
    using Kind = excel::FormatTraits::Kind;
    switch (kindOf(format)) {
    case Kind::Date:
    case Kind::DateTime:
        return value >= kFirstTrueSerial && value < kEndSerial;
    case Kind::Time:
    case Kind::Elapsed:
        return value >= 0 && value < kEndSerial;
    case Kind::Number:
    case Kind::Text:
        break;
    }
    return true;
}

} // namespace sw::ods::detail
