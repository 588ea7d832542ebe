// Opens addresses and folders with QDesktopServices, never through a command line.
#pragma once

#include "platform/Shell.h"

namespace sw::platform::qt {

class QtShell final : public Shell {
public:
    void openUrl(const std::string& url) override;
    void openFolder(const std::string& path) override;
};

} // namespace sw::platform::qt
