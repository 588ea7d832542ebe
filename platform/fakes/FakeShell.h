// Test fake: records what would have been opened.
#pragma once

#include "platform/Shell.h"

#include <vector>

namespace sw::platform::fakes {

class FakeShell final : public Shell {
public:
    void openUrl(const std::string& url) override { urls.push_back(url); }
    void openFolder(const std::string& path) override { folders.push_back(path); }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
};

} // namespace sw::platform::fakes
