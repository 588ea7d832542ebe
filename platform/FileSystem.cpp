#include "platform/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace sw::platform {

bool PathExists(const std::string& path)
{
    std::error_code error;
    (void)std::filesystem::last_write_time(path, error);
    return !error;
}

} // namespace sw::platform
