// A renderer for reader tests whose texts show what reached it: the value, the format code
// and the date system.
#pragma once

#include "convert/excel/TextRenderer.h"

#include <string>
#include <string_view>

namespace sw::test {

// Numbers as "%.15g", text as is, TRUE/FALSE, error codes; then "|CODE" when the code is
// not General and "|1904" in the 1904 date system.
//
//   EchoRenderer().render(1.5, "0.00", excel::DateSystem::Date1904); // "1.5|0.00|1904"
class EchoRenderer final : public excel::TextRenderer {
public:
    [[nodiscard]] std::string render(const excel::CellValue& value, std::string_view formatCode,
                                     excel::DateSystem dates) const override;
};

} // namespace sw::test
