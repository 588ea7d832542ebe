#include "convert/Excel1.h"

#include "convert/TableNameTemplate.h"
#include "convert/excel/Worksheet.h"

#include <stdexcept>

namespace sw::convert {
namespace {

// 17179869184 as "17,179,869,184".
std::string withThousands(int64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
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

// One table: every cell of `area`, a row of values per row.
void walkArea(const excel::Range& area, const std::string& tableName, const ConversionOptions& options,
              sql::StatementWriter& writer)
{
    checkAreaSize(area, options.maxCells);
    const excel::Worksheet& sheet = area.Worksheet();
    writer.beginTable({tableName, sql::numberedColumns(static_cast<size_t>(area.Columns().count())),
                       {sheet.name(), area.Row(), area.Column()}});
    std::vector<std::string> texts;
    for (int32_t row = area.Row(); row <= area.lastRow(); ++row) {
        sheet.rowTexts(row, area.Column(), area.lastColumn(), texts);
        writer.addRow(texts);
    }
}

// The name of a table from the template of the options, or the scope's default one.
std::string tableNameOf(const ConversionOptions& options, std::string_view defaultTemplate,
                        const excel::Workbook& workbook, const excel::Worksheet& sheet, int32_t workbookNumber)
{
    const std::string_view text = options.tableNameTemplate.empty() ? defaultTemplate : options.tableNameTemplate;
    const std::string file = workbook.name();
    return expandTableName(text, {options.tableName, sheet.name(), fileStem(file), workbookNumber});
}

// From A1 to the end of the sheet's used range.
excel::Range fromA1ToUsedEnd(excel::Worksheet& sheet)
{
    const excel::Range used = sheet.UsedRange();
    return excel::Range(sheet, 1, 1, used.lastRow(), used.lastColumn());
}

constexpr std::string_view kSheetTableTemplate = "{table}_{sheet}";
constexpr std::string_view kPlainTableTemplate = "{table}";

} // namespace

void ConvertEntireWorkbook(excel::Workbook& workbook, const ConversionOptions& options, WalkTarget target)
{
    if (target.clear == ClearResults::Yes)
        target.writer.clearResults();
    for (excel::Worksheet* sheet : workbook.Worksheets()) {
        const excel::Range area = fromA1ToUsedEnd(*sheet);
        if (area.lastRow() <= 1 && area.lastColumn() <= 1)
            continue;
        sheet->Select();
        walkArea(area, tableNameOf(options, kSheetTableTemplate, workbook, *sheet, target.workbookNumber), options,
                 target.writer);
    }
}

void ConvertActiveSheet(excel::Workbook& workbook, const ConversionOptions& options, WalkTarget target)
{
    if (target.clear == ClearResults::Yes)
        target.writer.clearResults();
    excel::Worksheet& sheet = workbook.ActiveSheet();
    const excel::Range area = fromA1ToUsedEnd(sheet);
    walkArea(area, tableNameOf(options, kPlainTableTemplate, workbook, sheet, target.workbookNumber), options,
             target.writer);
}

void ConvertBlock(excel::Workbook& workbook, const excel::Range& block, const ConversionOptions& options,
                  WalkTarget target)
{
    walkArea(block, tableNameOf(options, kPlainTableTemplate, workbook, block.Worksheet(), target.workbookNumber),
             options, target.writer);
}

} // namespace sw::convert
