// Hands addresses and folders to the desktop: the browser, the file manager.
#pragma once

#include <string>

namespace sw::platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a web address in the user's browser; the outcome is not examined.
    virtual void openUrl(const std::string& url) = 0;
    // Opens a folder in the file manager; the outcome is not examined.
    virtual void openFolder(const std::string& path) = 0;
};

} // namespace sw::platform
