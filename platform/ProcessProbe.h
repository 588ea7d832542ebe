// Tells whether a desktop spreadsheet program is running for this user.
#pragma once

namespace sw::platform {

class ProcessProbe {
public:
    virtual ~ProcessProbe() = default;
    // May throw; callers treat a failure as "not running".
    [[nodiscard]] virtual bool spreadsheetProgramRunning() const = 0;
};

} // namespace sw::platform
