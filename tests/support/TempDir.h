// A scratch folder for a test's files.
#pragma once

#include <filesystem>
#include <string>

namespace sw::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
//
//   TempDir dir;
//   writeZip(dir.file("book.xlsx"), parts);
//   const std::string notes = dir.write("notes.csv", "a,b\n");
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // The path of `name` inside the folder.
    [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }
    // Writes `bytes` to file `name` in the folder (replacing it) and returns its path.
    // Throws std::runtime_error when the file cannot be written.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

} // namespace sw::test
