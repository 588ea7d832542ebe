// The command-line converter's run: every workbook in argument order, each through the same
// walkers as the window, with the lines written as they are made.
#pragma once

#include "cli/CommandLine.h"
#include "cli/OpenAhead.h"
#include "convert/ConversionOptions.h"
#include "convert/excel/Application.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sw::cli {

class AtomicFile;

// Converts every workbook, writing each line and CR LF to `out` as it is made. A workbook that
// fails gives one line "sheetwright-cli: PATH: MESSAGE" on `err` and no lines (taken back from
// `file`, else its transaction rolled back); the others go on. When
// `progress` is set, a progress line on `err` is rewritten as rows are done. Returns
// kExitFailure when any workbook failed. When `out` is the stream of `file`, a sheet may be
// walked while it is still being read: lines it turns out to need otherwise are cut off the
// file again.
[[nodiscard]] int convertWorkbooks(const CliOptions& options, excel::WorkbookOpener& opener,
                                   std::ostream& out, std::ostream& err, bool progress,
                                   AtomicFile* file = nullptr);

// The same with options.jobs workbooks read at once, each thread with an opener from
// `makeOpener`; the lines and messages are the same, in the same order, whatever the jobs.
[[nodiscard]] int convertWorkbooks(const CliOptions& options, const OpenerFactory& makeOpener,
                                   std::ostream& out, std::ostream& err, bool progress,
                                   AtomicFile* file = nullptr);

// The file names of --output-dir, in the workbooks' order: each workbook's name with ".sql" for
// its extension ("-" is "stdin"), a name given already followed by -2, -3, ...:
//   outputNames({"a/orders.xlsx", "b/orders.ods", "-"}) == {"orders.sql", "orders-2.sql", "stdin.sql"}
[[nodiscard]] std::vector<std::string> outputNames(const std::vector<std::string>& workbooks);

// The command line's run: the conversion to standard output (`out`), or with options.output to
// that file, which is replaced once complete and only when a workbook went into it: a run in
// which every workbook fails leaves it as it was. With options.outputDir each workbook goes to
// a file of its own there (outputNames), made the same way.
[[nodiscard]] int runConversion(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                                std::ostream& err, bool progress);

} // namespace sw::cli
