// Small file-system questions the handlers ask.
#pragma once

#include <string>

namespace sw::platform {

// True when the path's last-modified date and time can be read; false on any error.
[[nodiscard]] bool PathExists(const std::string& path);

} // namespace sw::platform
