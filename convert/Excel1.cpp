#include "convert/Excel1.h"

#include "convert/SqlWriter.h"
#include "convert/excel/Worksheet.h"

#include <stdexcept>

namespace sw::convert {
namespace {

// Bottom-right corner of a range, found as its last row's Row and last column's Column.
struct Corner {
    int32_t row;
    int32_t column;
};

Corner lastCell(const excel::Range& range)
{
    const excel::RangeAxis rows = range.Rows();
    const excel::RangeAxis columns = range.Columns();
    return {rows.item(rows.count()).Row(), columns.item(columns.count()).Column()};
}

// 17179869184 as "17,179,869,184".
std::string withThousands(int64_t number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

void checkAreaSize(const excel::Worksheet& sheet, int32_t firstRow, int32_t firstColumn, Corner last,
                   int64_t maxCells)
{
    const int64_t cells = int64_t{last.row - firstRow + 1} * int64_t{last.column - firstColumn + 1};
    if (cells <= maxCells)
        return;
    const std::string area = excel::columnName(firstColumn) + std::to_string(firstRow) + ":" +
                             excel::columnName(last.column) + std::to_string(last.row);
    throw AreaTooLargeError("Sheet \"" + sheet.name() + "\": the area " + area + " holds " + withThousands(cells) +
                            " cells, more than the limit of " + withThousands(maxCells) +
                            ". Convert a block of it instead, or raise the limit.");
}

// One table: rows firstRow..last.row, columns firstColumn..last.column of the sheet.
void walkArea(const excel::Worksheet& sheet, int32_t firstRow, int32_t firstColumn, Corner last,
              const std::string& tableName, const ConversionOptions& options, ResultsSink& results)
{
    checkAreaSize(sheet, firstRow, firstColumn, last, options.maxCells);
    std::vector<std::string> texts;
    for (int32_t row = firstRow; row <= last.row; ++row) {
        if (row == firstRow && options.mode == CommandMode::CreateTableThenInsert)
            results.append(FormatCreateTable(tableName, options.delimiter, last.column - firstColumn + 1,
                                             options.semicolon));
        sheet.rowTexts(row, firstColumn, last.column, texts);
        results.append(FormatInsert(tableName, options.delimiter, texts, options.semicolon));
    }
}

} // namespace

void ConvertEntireWorkbook(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                           ClearResults clear)
{
    if (clear == ClearResults::Yes)
        results.clear();
    for (excel::Worksheet* sheet : workbook.Worksheets()) {
        const Corner last = lastCell(sheet->UsedRange());
        if (last.row <= 1 && last.column <= 1)
            continue;
        sheet->Select();
        walkArea(*sheet, 1, 1, last, options.tableName + "_" + sheet->name(), options, results);
    }
}

void ConvertActiveSheet(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                        ClearResults clear)
{
    if (clear == ClearResults::Yes)
        results.clear();
    excel::Worksheet& sheet = workbook.ActiveSheet();
    walkArea(sheet, 1, 1, lastCell(sheet.UsedRange()), options.tableName, options, results);
}

void ConvertBlock(excel::Workbook& /*workbook*/, const excel::Range& block, const ConversionOptions& options,
                  ResultsSink& results)
{
    walkArea(block.Worksheet(), block.Row(), block.Column(), lastCell(block), options.tableName, options,
             results);
}

} // namespace sw::convert
