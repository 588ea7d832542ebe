// Built-in format ids: the codes of ECMA-376-1, 18.8.30 in the form en-US Excel shows them
// (14 is m/d/yyyy there), the en-US currency codes behind 5-8, and for the ids reserved to other
// locales (27-36 and 50-81) the en-US format Excel falls back to.
#include "convert/excel/numfmt/Renderer.h"

#include <array>

namespace sw::numfmt {
namespace {

constexpr std::array<std::string_view, 50> kCodes = {
    "General",                                  // 0
    "0",                                        // 1
    "0.00",                                     // 2
    "#,##0",                                    // 3
    "#,##0.00",                                 // 4
    "\"$\"#,##0_);\\(\"$\"#,##0\\)",            // 5
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",       // 6
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",      // 7
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)", // 8
    "0%",                                       // 9
    "0.00%",                                    // 10
    "0.00E+00",                                 // 11
    "# ?/?",                                    // 12
    "# ?\?/??",                                 // 13
    "m/d/yyyy",                                 // 14
    "d-mmm-yy",                                 // 15
    "d-mmm",                                    // 16
    "mmm-yy",                                   // 17
    "h:mm AM/PM",                               // 18
    "h:mm:ss AM/PM",                            // 19
    "h:mm",                                     // 20
    "h:mm:ss",                                  // 21
    "m/d/yyyy h:mm",                            // 22
    "General",                                  // 23-26: unused in en-US
    "General",
    "General",
    "General",
    "m/d/yyyy", // 27-31: East Asian dates
    "m/d/yyyy",
    "m/d/yyyy",
    "m/d/yyyy",
    "m/d/yyyy",
    "h:mm:ss", // 32-35: East Asian times
    "h:mm:ss",
    "h:mm:ss",
    "h:mm:ss",
    "m/d/yyyy",                                                              // 36
    "#,##0_);(#,##0)",                                                       // 37
    "#,##0_);[Red](#,##0)",                                                  // 38
    "#,##0.00_);(#,##0.00)",                                                 // 39
    "#,##0.00_);[Red](#,##0.00)",                                            // 40
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",                         // 41
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",          // 42
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)",                // 43
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)", // 44
    "mm:ss",                                                                 // 45
    "[h]:mm:ss",                                                             // 46
    "mm:ss.0",                                                               // 47
    "##0.0E+0",                                                              // 48
    "@",                                                                     // 49
};

// Ids 50-81 (East Asian and Thai formats) as the en-US id they show like.
constexpr std::array<int, 32> kLocaleIds = {
    14, 14, 14, 14, 14, 14, 14, 14, 14, // 50-58 dates
    1,  2,  3,  4,                      // 59-62 numbers
    5,  6,  7,  8,                      // 63-66 currency
    9,  10, 12, 13,                     // 67-70 percent and fractions
    14, 14, 15, 16, 17,                 // 71-75 dates
    20, 21, 22,                         // 76-78 times
    45, 46, 47,                         // 79-81 minutes and seconds
};

} // namespace

std::string_view builtinFormatCode(int id)
{
    if (id >= 0 && id < static_cast<int>(kCodes.size()))
        return kCodes[static_cast<size_t>(id)];
    if (id >= 50 && id < 50 + static_cast<int>(kLocaleIds.size()))
        return kCodes[static_cast<size_t>(kLocaleIds[static_cast<size_t>(id - 50)])];
    return "General";
}

} // namespace sw::numfmt
