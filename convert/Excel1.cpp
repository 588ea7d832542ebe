#include "convert/Excel1.h"

#include "convert/SqlWriter.h"
#include "convert/excel/Worksheet.h"

#include <stdexcept>

namespace sw::convert {
namespace {

// 17179869184 as "17,179,869,184".
std::string withThousands(int64_t number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

void checkAreaSize(const excel::Range& area, int64_t maxCells)
{
    const int64_t cells = int64_t{area.Rows().count()} * area.Columns().count();
    if (cells <= maxCells)
        return;
    throw AreaTooLargeError("Sheet \"" + area.Worksheet().name() + "\": the area " + area.address() + " holds " +
                            withThousands(cells) + " cells, more than the limit of " + withThousands(maxCells) +
                            ". Convert a block of it instead, or raise the limit.");
}

// One table: every cell of `area`, a line per row.
void walkArea(const excel::Range& area, const std::string& tableName, const ConversionOptions& options,
              ResultsSink& results)
{
    checkAreaSize(area, options.maxCells);
    if (options.mode == CommandMode::CreateTableThenInsert)
        results.append(FormatCreateTable(tableName, options.delimiter, area.Columns().count(), options.semicolon));
    const excel::Worksheet& sheet = area.Worksheet();
    std::vector<std::string> texts;
    std::string line;
    for (int32_t row = area.Row(); row <= area.lastRow(); ++row) {
        sheet.rowTexts(row, area.Column(), area.lastColumn(), texts);
        WriteInsert(line, tableName, options.delimiter, texts, options.semicolon);
        results.append(line);
    }
}

// From A1 to the end of the sheet's used range.
excel::Range fromA1ToUsedEnd(excel::Worksheet& sheet)
{
    const excel::Range used = sheet.UsedRange();
    return excel::Range(sheet, 1, 1, used.lastRow(), used.lastColumn());
}

} // namespace

void ConvertEntireWorkbook(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                           ClearResults clear)
{
    if (clear == ClearResults::Yes)
        results.clear();
    for (excel::Worksheet* sheet : workbook.Worksheets()) {
        const excel::Range area = fromA1ToUsedEnd(*sheet);
        if (area.lastRow() <= 1 && area.lastColumn() <= 1)
            continue;
        sheet->Select();
        walkArea(area, options.tableName + "_" + sheet->name(), options, results);
    }
}

void ConvertActiveSheet(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                        ClearResults clear)
{
    if (clear == ClearResults::Yes)
        results.clear();
    walkArea(fromA1ToUsedEnd(workbook.ActiveSheet()), options.tableName, options, results);
}

void ConvertBlock(excel::Workbook& /*workbook*/, const excel::Range& block, const ConversionOptions& options,
                  ResultsSink& results)
{
    walkArea(block, options.tableName, options, results);
}

} // namespace sw::convert
