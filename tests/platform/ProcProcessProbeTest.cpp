#include "platform/linux/ProcProcessProbe.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace sw::platform {
namespace {
namespace fs = std::filesystem;

// A /proc look-alike: one folder per pid with a comm file, owned by the current user.
class FakeProc {
public:
    FakeProc() : m_root(fs::temp_directory_path() / ("sw-proc-" + std::to_string(getpid())))
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "self");
    }
    ~FakeProc() { fs::remove_all(m_root); }
    void addProcess(int pid, const std::string& comm)
    {
        fs::create_directories(m_root / std::to_string(pid));
        std::ofstream(m_root / std::to_string(pid) / "comm") << comm << "\n";
    }
    [[nodiscard]] std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

TEST(ProcProcessProbeTest, FindsSpreadsheetProgramsByProcessName)
{
    FakeProc proc;
    proc.addProcess(10, "bash");
    proc.addProcess(11, "soffice.binx");
    EXPECT_FALSE(ProcProcessProbe(proc.root()).spreadsheetProgramRunning());
    proc.addProcess(12, "EXCEL.EXE");
    EXPECT_TRUE(ProcProcessProbe(proc.root()).spreadsheetProgramRunning());
}

TEST(ProcProcessProbeTest, KnownNames)
{
    for (const char* name : {"soffice.bin", "gnumeric", "EXCEL.EXE", "excel.exe"})
        EXPECT_TRUE(ProcProcessProbe::isSpreadsheetProgram(name)) << name;
    for (const char* name : {"soffice", "libreoffice", "excel", ""})
        EXPECT_FALSE(ProcProcessProbe::isSpreadsheetProgram(name)) << name;
}

TEST(ProcProcessProbeTest, UnreadableRootThrows)
{
    EXPECT_THROW((void)ProcProcessProbe("/nonexistent-proc-root").spreadsheetProgramRunning(), fs::filesystem_error);
}

} // namespace
} // namespace sw::platform
