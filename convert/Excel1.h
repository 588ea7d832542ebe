// The sheet walkers: which cells of a workbook become which lines. Each reads its area row by
// row, left to right, and appends one INSERT line per row (after a CREATE TABLE line when the
// mode asks for one). Errors of the server propagate; lines already appended stay.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/ResultsSink.h"
#include "convert/excel/Range.h"
#include "convert/excel/Workbook.h"

#include <stdexcept>

namespace sw::convert {

// An area with more cells than ConversionOptions::maxCells; the text names the sheet, the area
// and its size.
class AreaTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a walker empties the results before its first line.
enum class ClearResults { No, Yes };

// Each walker refuses an area of more than options.maxCells cells with AreaTooLargeError
// before its first line.

// Every worksheet in tab order, each its own table "<table name>_<sheet name>", each walked
// from A1 to the end of its used range; a sheet whose used range ends in A1 gives no lines.
void ConvertEntireWorkbook(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                           ClearResults clear = ClearResults::Yes);

// The active sheet from A1 to the end of its used range, as table "<table name>".
void ConvertActiveSheet(excel::Workbook& workbook, const ConversionOptions& options, ResultsSink& results,
                        ClearResults clear = ClearResults::Yes);

// The block's cells on the block's own worksheet, as table "<table name>"; never clears.
void ConvertBlock(excel::Workbook& workbook, const excel::Range& block, const ConversionOptions& options,
                  ResultsSink& results);

} // namespace sw::convert
