// The number formats of a workbook's cells and how a cell's text comes of them: a cell whose
// number style the reader translated shows its value rendered through that code, any other
// cell the text the file stores.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/common/NumberFormats.h"
#include "convert/excel/ods/detail/CellRuns.h"
#include "convert/excel/ods/detail/NumberStyles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sw::ods::detail {

class CellFormats {
public:
    // `renderer` must outlive the formats.
    explicit CellFormats(const excel::TextRenderer& renderer) : m_codes(kMaxNumberCodes), m_renderer(renderer)
    {
    }

    // The codes cells refer to by StoredCell::format; 0 is General, which no translated style
    // gets (a cell with it shows its stored text).
    [[nodiscard]] excel::common::NumberFormats& codes() { return m_codes; }

    // The format code of a stored cell: its style's, else the code of its value's meaning.
    [[nodiscard]] std::string code(const StoredCell& cell) const;
    // Replaces `out` with the text a stored cell shows. A date before March 1900 or after 9999,
    // or a negative date or time, shows its stored text: the 1900 date system of format codes
    // counts those days otherwise than OpenDocument does, or not at all.
    //
    //   formats.text(cell, texts, out); // "000042" for 42 under a style of six integer digits
    void text(const StoredCell& cell, const StringPool& texts, std::string& out);
    // True when text() renders the cell's value through its code rather than giving its
    // stored text, which it then never reads.
    [[nodiscard]] bool rendersValue(const StoredCell& cell);
    // Sets up at once what text() and rendersValue() would set up on first use, for every
    // code; after that they only read, so that several threads may call them.
    void prepareAll();

private:
    // Whether the renderer's 1900 date system shows `value` under code `format` as the
    // calendar does.
    [[nodiscard]] bool inDateRange(uint32_t format, double value);
    // What code `format` shows, asked of the renderer once.
    [[nodiscard]] excel::FormatTraits::Kind kindOf(uint32_t format);

    excel::common::NumberFormats m_codes;
    const excel::TextRenderer& m_renderer;
    std::vector<std::optional<excel::FormatTraits::Kind>> m_kinds; // by code index, once asked
};

} // namespace sw::ods::detail
