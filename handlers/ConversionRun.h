// "Start Converting": the run engine's conversion of every listed workbook, with the window's
// questions before it, a box for each workbook that fails and the closing message after it.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/ResultsSink.h"
#include "convert/RunEngine.h"
#include "convert/excel/Application.h"
#include "platform/MessageBoxes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sw::handlers {

// The input file list as the run reads it.
using InputRows = convert::WorkbookPaths;

// What a run talks to besides the lists and the options.
struct RunServices {
    excel::Server& server;
    platform::MessageBoxes& boxes;
    std::string supportEmail;
    convert::RunProgress* progress = nullptr; // told of each workbook and row; may stop the run
};

using convert::RunOutcome;

// The run (convert::runConversion). When services.progress says stop (at a row boundary), the
// run ends there: the lines made so far are kept and finished (the COMMIT of an open
// transaction) and the closing message says the run was cancelled. When listed workbooks are
// open in a spreadsheet program (a lock file beside them), it first asks whether to go on
// without their unsaved changes (openWorkbooksQuestion); No ends it. A workbook that cannot be
// opened or converted (a ServerError, an area too large, a value the dialect cannot take) is
// reported in one box that names the file, what is wrong, what became of its lines and what to
// do, and the run goes on with the next workbook. Any other failure of a step is reported by
// the common error report (location "Form1.PushButton2_Click" and the step's line). The run
// ends with closingMessage().
RunOutcome RunConversion(const InputRows& inputs, const convert::ConversionOptions& options,
                         convert::ResultsSink& results, RunServices& services);

// "Done." when every workbook was converted, otherwise what was not, e.g.
//   "Done. 2 of 5 workbooks could not be converted."
//   "Done. 1 of 3 workbooks was skipped: no block was chosen."
//   "The run was cancelled. The lines made so far are kept; 1 of 3 workbooks was converted completely."
[[nodiscard]] std::string closingMessage(const RunOutcome& outcome);

// The box for a workbook that could not be opened (`opened` false) or converted.
[[nodiscard]] std::string workbookFailureMessage(const std::string& path, const std::string& reason,
                                                 bool opened, const std::string& linesLeft = {});

// The question asked before a run when these workbooks are open in a spreadsheet program.
[[nodiscard]] std::string openWorkbooksQuestion(const std::vector<std::string>& paths);

inline constexpr const char* kNoFilesAdded = "No files added.";
inline constexpr const char* kDone = "Done.";

} // namespace sw::handlers
