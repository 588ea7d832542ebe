// Test helper: a scratch folder tree under the system's temporary folder, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace sw::inputs::folders::test_support {

class TempTree {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sw-inputs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        m_root = pattern;
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root's path without a trailing "/".
    [[nodiscard]] const std::string& root() const { return m_root; }
    [[nodiscard]] std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    void folder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
    void file(const std::string& relative) const
    {
        const std::filesystem::path full = path(relative);
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << "x";
    }

private:
    std::string m_root;
};

} // namespace sw::inputs::folders::test_support
