// The displayed texts of a worksheet read the way the walkers read them, for assertions.
#pragma once

#include "convert/excel/Worksheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sw::test {

using Rows = std::vector<std::vector<std::string>>;

// The texts of columns first..last of one row, through Worksheet::rowTexts. The list handed
// to rowTexts starts with a stale text, so a reader that does not replace it is caught.
//
//   EXPECT_EQ(rowTexts(sheet, 1, 1, 3), (std::vector<std::string>{"a", "", "c"}));
[[nodiscard]] std::vector<std::string> rowTexts(const excel::Worksheet& sheet, int32_t row, int32_t first,
                                                int32_t last);

// The used range's texts row by row, through rowTexts with one list reused for every row
// (as the walkers reuse theirs), so texts a reader leaves from an earlier row show.
[[nodiscard]] Rows usedTexts(excel::Worksheet& sheet);

} // namespace sw::test
