#include "convert/excel/Worksheet.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/Workbook.h"

#include <algorithm>
#include <cctype>

namespace sw::excel {

Range Worksheet::Cells(int32_t row, int32_t column)
{
    return {*this, row, column, row, column};
}

std::string Worksheet::cellText(int32_t row, int32_t column) const
{
    return cell(row, column).text;
}

void Worksheet::rowTexts(int32_t row, int32_t firstColumn, int32_t lastColumn,
                         std::vector<std::string>& texts) const
{
    texts.clear();
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        texts.push_back(cellText(row, column));
}

void Worksheet::rowCells(int32_t row, int32_t firstColumn, int32_t lastColumn, std::vector<Cell>& cells) const
{
    cells.resize(static_cast<size_t>(lastColumn - firstColumn + 1));
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        cells[static_cast<size_t>(column - firstColumn)] = cell(row, column);
}

Range ChartSheet::UsedRange()
{
    throw ServerError("\"" + m_name + "\" is a chart sheet: it has no cells to convert.");
}

Cell ChartSheet::cell(int32_t, int32_t) const
{
    throw ServerError("\"" + m_name + "\" is a chart sheet: it has no cells to convert.");
}

Worksheet& Workbook::worksheetNamed(std::string_view name)
{
    auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        });
    };
    for (Worksheet* sheet : Worksheets()) {
        if (sameIgnoringCase(sheet->name(), name))
            return *sheet;
    }
    throw ServerError("Workbook \"" + this->name() + "\" has no worksheet named \"" + std::string(name) +
                      "\".");
}

} // namespace sw::excel
