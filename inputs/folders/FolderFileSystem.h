// The small file-system interface the folder services use, so tests can inject failures,
// and the real one on POSIX calls.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sw::inputs::folders {

// File attribute bits as the walk and the file filter test them. On this platform a name
// starting with "." is hidden, a file the owner may not write is read-only, every regular
// file carries the archive bit, a symbolic link carries the reparse-point bit and nothing
// is ever a system file.
enum Attribute : std::uint32_t {
    kReadOnly = 1,
    kHidden = 2,
    kSystem = 4,
    kDirectory = 16,
    kArchive = 32,
    kReparsePoint = 1024,
};

// Error numbers the walk handles itself; everything else is reported.
enum class FileSystemErrorCode { PermissionDenied = 70, PathNotFound = 76, Other = 0 };

// A failure to list a folder, e.g. FileSystemError(PermissionDenied, "Permission denied").
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(FileSystemErrorCode code, const std::string& message)
        : std::runtime_error(message), m_code(code)
    {
    }
    [[nodiscard]] FileSystemErrorCode code() const { return m_code; }

private:
    FileSystemErrorCode m_code;
};

// Names one folder whatever route reached it: the same device and inode is the same folder.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

// One entry of a folder listing; `folder` is true for a directory or a link to one.
struct ListedEntry {
    std::string name;
    bool folder = false;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The attribute bits of the path, or nothing when they cannot be read.
    [[nodiscard]] virtual std::optional<std::uint32_t> attributes(const std::string& path) const = 0;
    // True when the path names an existing regular file (links followed). Never throws.
    [[nodiscard]] virtual bool isRegularFile(const std::string& path) const = 0;
    // The folder's entries in listing order, without "." and "..". Throws FileSystemError.
    [[nodiscard]] virtual std::vector<ListedEntry> list(const std::string& folder) const = 0;
    // The folder's identity, or nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<FolderIdentity> identity(const std::string& path) const = 0;
};

// The file system through POSIX calls.
class PosixFileSystem final : public FileSystem {
public:
    [[nodiscard]] std::optional<std::uint32_t> attributes(const std::string& path) const override;
    [[nodiscard]] bool isRegularFile(const std::string& path) const override;
    [[nodiscard]] std::vector<ListedEntry> list(const std::string& folder) const override;
    [[nodiscard]] std::optional<FolderIdentity> identity(const std::string& path) const override;
};

// The process-wide real file system; it holds no state.
[[nodiscard]] const FileSystem& systemFileSystem();

} // namespace sw::inputs::folders
