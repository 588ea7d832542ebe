// The conversion engine's own operations on the spreadsheet server.
#pragma once

#include "convert/excel/Application.h"
#include "platform/MessageBoxes.h"
#include "platform/ProcessProbe.h"

#include <memory>
#include <optional>
#include <string>

namespace sw::excel {

// True when a desktop spreadsheet program is running; every failure gives false.
[[nodiscard]] bool IsExcelRunning(const platform::ProcessProbe& probe);

// When one is running, asks whether to go on. Returns true when the user declines.
[[nodiscard]] bool WarnIfExcelOpen(const platform::ProcessProbe& probe, platform::MessageBoxes& boxes);

// A new, invisible instance with the workbook at `path` open in it. Failures propagate; an
// instance made before the failure is released without Quit.
[[nodiscard]] std::unique_ptr<Application> OpenWorkbook(Server& server, const std::string& path);

// Asks the user for a block; none on Cancel, on an answer that is not a block, and on any
// failure (nothing is reported). A null application gives none.
[[nodiscard]] std::optional<Range> PromptForBlock(Application* application);

// The texts of the prompts above, as shown.
inline constexpr const char* kExcelOpenWarning =
    "Excel may be open. It is recommended that you close Excel first.\r"
    "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
    "Would you like to proceed anyway?";
inline constexpr const char* kBlockPromptText = "Highlight a block of cells with mouse";

} // namespace sw::excel
