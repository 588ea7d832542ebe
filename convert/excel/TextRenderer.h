// Turns a cell's typed value and number-format code into the text a spreadsheet displays.
// Workbook readers keep values and codes and ask a renderer for the text.
#pragma once

#include "convert/excel/Cell.h"

#include <string>
#include <string_view>

namespace sw::excel {

// Which day serial 0 is: 1900 (Windows default) or 1904 (older Mac workbooks).
enum class DateSystem { Date1900, Date1904 };

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // The en-US text shown for `value` under `formatCode` ("General" when the cell has none).
    [[nodiscard]] virtual std::string render(const CellValue& value, std::string_view formatCode,
                                             DateSystem dates) const = 0;
};

} // namespace sw::excel
