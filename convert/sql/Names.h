// The names a script gives its tables and columns: trimmed, cut to what the dialect allows on a
// character boundary, and kept apart from one another with a numbered suffix.
#pragma once

#include "convert/sql/Dialect.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace sw::sql {

// The longest prefix of the UTF-8 text `name` within `limit`, ending on a character boundary.
//   shortenName("Ünïcode", {LengthUnit::Bytes, 4}) == "Ün"
[[nodiscard]] std::string_view shortenName(std::string_view name, NameLimit limit);

// `text` with ASCII capitals made small, as names are compared where case does not count.
//   asciiLower("Sales_2024") == "sales_2024"
[[nodiscard]] std::string asciiLower(std::string_view text);

// `text` without the blanks (space, tab, CR, LF) at its ends.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);

// `text` with each line break (CR LF, CR or LF) made one blank.
//   foldLineBreaks("Unit\r\nprice") == "Unit price"
[[nodiscard]] std::string foldLineBreaks(std::string_view text);

// Hands out the names of one namespace of a script (the tables of a run, the columns of a table).
// The same wanted name always gets the same answer; different wanted names never get names the
// dialect takes for the same (after shortening, or equal but for ASCII case where it folds case).
class NameRegistry {
public:
    explicit NameRegistry(const Dialect& dialect) : m_dialect(&dialect) {}

    // The name `wanted` takes: as it is in the custom dialect; otherwise trimmed (`fallback` when
    // nothing is left), its line breaks made blanks (so that no line of a script starts inside a
    // name, where a client reading lines would act on it), cut to the dialect's limit, and when that name is
    // taken already, cut further to make room for "_2", "_3", ...
    //   with PostgreSQL, nameFor(64 x "a") == 63 x "a", then nameFor(65 x "a") == 61 x "a" + "_2"
    [[nodiscard]] const std::string& nameFor(std::string_view wanted, std::string_view fallback);

private:
    [[nodiscard]] std::string key(std::string_view name) const;

    const Dialect* m_dialect; // a pointer, so that a registry can be restored from a copy
    std::map<std::string, std::string, std::less<>> m_given; // wanted name -> name given
    std::set<std::string> m_taken;                           // key() of every name given
};

} // namespace sw::sql
