/*
 * Test helpers that fetch cell texts only through Worksheet::rowTexts, one row or the whole used
 * range.
 */
#include "tests/support/SheetTexts.h"

#include "convert/excel/Range.h"

namespace sw::test {

std::vector<std::string> rowTexts(const excel::Worksheet& sheet, int32_t row, int32_t first, int32_t last)
{
    std::vector<std::string> texts{"stale"};
    sheet.rowTexts(row, first, last, texts);
    return texts;
}

Rows usedTexts(excel::Worksheet& sheet)
{
    const excel::Range used = sheet.UsedRange();
    Rows rows;
    // One list serves every row, so rowTexts must resize and overwrite it each time.
    std::vector<std::string> texts;
    for (int32_t row = used.Row(); row <= used.lastRow(); ++row) {
        sheet.rowTexts(row, used.Column(), used.lastColumn(), texts);
        rows.push_back(texts);
    }
    return rows;
}

} // namespace sw::test
