// Finds a running desktop spreadsheet program of this user by reading /proc.
#pragma once

#include "platform/ProcessProbe.h"

#include <string>

namespace sw::platform {

class ProcProcessProbe final : public ProcessProbe {
public:
    // procRoot is /proc; tests pass a folder laid out the same way.
    explicit ProcProcessProbe(std::string procRoot = "/proc");
    [[nodiscard]] bool spreadsheetProgramRunning() const override;

    // True for the process names of LibreOffice, Gnumeric and Excel under Wine.
    [[nodiscard]] static bool isSpreadsheetProgram(const std::string& processName);

private:
    std::string m_procRoot;
};

} // namespace sw::platform
