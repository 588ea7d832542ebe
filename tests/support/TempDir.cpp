/*
 * Owns a scratch folder, created under a random name on construction and deleted recursively on
 * destruction; write puts files in it.
 */
#include "tests/support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace sw::test {

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("sw_test_" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    // A destructor must not throw, so removal errors are swallowed.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first makes a failed flush show in the stream state.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace sw::test
