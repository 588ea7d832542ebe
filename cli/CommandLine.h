// The command line of sheetwright-cli: its options, and how they become the options of a run.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/OptionTable.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sw::cli {

struct CliOptions {
    convert::ConversionOptions conversion;
    std::optional<std::string> block; // --block, with the block scope
    std::vector<std::string> workbooks;
    std::optional<std::string> output; // none: standard output
    // A folder for one file of lines per workbook, instead of one output for all.
    std::optional<std::string> outputDir;
    bool splitSheets = false;          // --split sheet: with outputDir, a file per worksheet
    std::optional<std::string> report; // --report: a JSON record of each workbook
    unsigned jobs = 0;                 // workbooks read at once; 0: one per core
    int32_t firstPlace = 1;            // the place of the first workbook in its batch, for {n}
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Parses the command line. Returns the options, or an exit status when the run is over
// already (--help, --version, a usage error: the text went to `out` or `err`). The options are
// those of `table`, with the command line's own (--block, --no-transaction, --output, --jobs).
struct ParseResult {
    std::optional<CliOptions> options;
    int exitStatus = kExitOk;
};
[[nodiscard]] ParseResult parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                           std::ostream& err,
                                           convert::OptionTable table = convert::optionTable());

} // namespace sw::cli
