// One conversion run: every listed workbook, in list order, opened in a fresh server instance
// and walked in the chosen scope. This is what "Start Converting" does.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/ResultsSink.h"
#include "convert/excel/Application.h"
#include "platform/MessageBoxes.h"
#include "platform/Pointer.h"
#include "platform/ProcessProbe.h"

#include <cstdint>
#include <string>

namespace sw::convert {

// The input file list as the run reads it.
class InputRows {
public:
    virtual ~InputRows() = default;
    [[nodiscard]] virtual int32_t count() const = 0;
    // The path in row `index`, 1-based.
    [[nodiscard]] virtual std::string text(int32_t index) const = 0;
};

// What a run talks to besides the lists and the options.
struct RunServices {
    excel::Server& server;
    const platform::ProcessProbe& probe;
    platform::MessageBoxes& boxes;
    platform::Pointer& pointer;
    std::string supportEmail;
};

// The run. Each step is guarded by the common error report (location
// "Form1.PushButton2_Click"); a failing step is reported and the run goes on with the next.
// In the entire-workbook and active-sheet scopes the results are emptied once, by the first
// walk of the run, so the lines of every workbook of the run are kept; the block scope
// appends to what the results already hold.
void RunConversion(const InputRows& inputs, const ConversionOptions& options, ResultsSink& results,
                   RunServices& services);

inline constexpr const char* kNoFilesAdded = "No files added.";
inline constexpr const char* kNoRangeSelected = "You did not select a range. Please try again.";
inline constexpr const char* kDone = "Done.";

} // namespace sw::convert
