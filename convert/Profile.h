// A profile: the window's settings saved to a file of their own, which the command line reads
// with --profile. The file is the INI form the window's settings store writes (a group
// "[Sheetwright]" of "Key=value" lines); this reads it without Qt.
#pragma once

#include "convert/ConversionOptions.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sw::convert {

// The keys and values of group [Sheetwright] of INI text as QSettings writes it: "%20" and the
// like in keys decoded; values unquoted, their backslash escapes (\n, \t, \", \\, \xHH, ...)
// decoded and a leading "@@" made "@". Other groups, comments (;) and blank lines are skipped.
//   profileSettings("[Sheetwright]\nTable%20Name=\"a, b\"\n") == {{"Table Name", "a, b"}}
[[nodiscard]] std::map<std::string, std::string> profileSettings(std::string_view ini);

// Sets `options` from the settings of a profile: the SQL output's keys of the option table and
// the window's own controls ("Type" the scope, "Option" the mode, "Read Option" the read
// order, "Include" the semicolon, "Table Name", "Table Delimited"). Returns one message for
// each value that means nothing (that option keeps what it had), as the window words them:
//   The setting "Dialect" holds "db2", which is not one of: custom, ansi, ... .
[[nodiscard]] std::vector<std::string> applyProfile(const std::map<std::string, std::string>& settings,
                                                    ConversionOptions& options);

} // namespace sw::convert
