// Splits a format code into sections of tokens: quoted and escaped literals, bracket tags
// (colours, conditions, currency, elapsed time), placeholders and date/time letters.
// The grammar follows ECMA-376-1, 18.8.31 (numFmts); unquoted characters that Excel would
// refuse are kept as literals rather than rejected.
#pragma once

#include "convert/excel/numfmt/FormatCode.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sw::numfmt::detail {

struct RawSection {
    Condition condition;
    std::vector<Token> tokens;
};

// The sections of `code` (at most four), or nothing when the code is malformed: an unclosed
// quote or bracket, a bad condition, a dangling \ _ or *, a fifth section.
[[nodiscard]] std::optional<std::vector<RawSection>> tokenize(std::string_view code);

// ASCII case-insensitive test that `s` holds `prefix` at `at`.
[[nodiscard]] bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix);

// True for the tokens that make a section a date/time one.
[[nodiscard]] bool isDateKind(TokenKind k);

} // namespace sw::numfmt::detail
