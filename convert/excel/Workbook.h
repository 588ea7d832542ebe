// An open workbook: its worksheets in tab order and its active sheet.
#pragma once

#include "convert/excel/TextRenderer.h"
#include "convert/excel/Worksheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace sw::excel {

class Workbook {
public:
    virtual ~Workbook() = default;

    // The file name, e.g. "orders.xlsx".
    [[nodiscard]] virtual std::string name() const = 0;

    // The worksheets only (no chart, dialog or macro sheets), in tab order.
    [[nodiscard]] virtual std::vector<excel::Worksheet*> Worksheets() = 0;

    // The sheet that is active in the opened workbook; it may be a chart sheet.
    [[nodiscard]] virtual excel::Worksheet& ActiveSheet() = 0;

    // How the workbook counts days: from 1900 or from 1904.
    [[nodiscard]] virtual DateSystem dateSystem() const { return DateSystem::Date1900; }
    // Whether its cells are texts as a text file spells them (.csv, .tsv, .txt): their types are
    // read from their characters.
    [[nodiscard]] virtual bool cellsAreSpelledTexts() const { return false; }
    // What the number format `code` of one of its cells shows of a number.
    [[nodiscard]] virtual FormatTraits formatTraits(std::string_view code) const
    {
        return basicFormatTraits(code);
    }

    // The worksheet with that tab name, compared without regard to ASCII case as a
    // spreadsheet does. Throws ServerError when there is none.
    [[nodiscard]] excel::Worksheet& worksheetNamed(std::string_view name);
};

} // namespace sw::excel
