#include "platform/linux/ProcProcessProbe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::platform {
namespace fs = std::filesystem;

ProcProcessProbe::ProcProcessProbe(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

bool ProcProcessProbe::isSpreadsheetProgram(const std::string& processName)
{
    std::string name = processName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Wine shows the Windows image name; the kernel cuts comm names to 15 bytes.
    static constexpr std::array<std::string_view, 4> kNames = {"soffice.bin", "gnumeric", "excel.exe",
                                                               "scalc"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

bool ProcProcessProbe::spreadsheetProgramRunning() const
{
    const uid_t me = getuid();
    for (const auto& entry : fs::directory_iterator(m_procRoot)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != me)
            continue; // gone meanwhile, or another user's
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && isSpreadsheetProgram(name))
            return true;
    }
    return false;
}

} // namespace sw::platform
