#include "inputs/folders/FolderFileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace sw::inputs::folders {
namespace {

// The last component of a path, trailing separators ignored: "/a/.b/" gives ".b".
std::string lastName(const std::string& path)
{
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return {};
    const auto slash = path.find_last_of('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

FileSystemError errorFor(int number, const std::string& folder)
{
    switch (number) {
    case EACCES:
    case EPERM:
        return {FileSystemErrorCode::PermissionDenied, "Permission denied"};
    case ENOENT:
    case ENOTDIR:
        return {FileSystemErrorCode::PathNotFound, "Path not found"};
    default:
        return {FileSystemErrorCode::Other, std::string(std::strerror(number)) + ": " + folder};
    }
}

} // namespace

std::optional<std::uint32_t> PosixFileSystem::attributes(const std::string& path) const
{
    struct stat target {};
    if (path.empty() || ::stat(path.c_str(), &target) != 0)
        return std::nullopt;
    std::uint32_t bits = 0;
    if (S_ISDIR(target.st_mode))
        bits |= kDirectory;
    else if (S_ISREG(target.st_mode))
        bits |= kArchive;
    if ((target.st_mode & S_IWUSR) == 0)
        bits |= kReadOnly;
    const std::string name = lastName(path);
    if (name.size() > 1 && name.front() == '.' && name != "..")
        bits |= kHidden;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        bits |= kReparsePoint;
    return bits;
}

bool PosixFileSystem::isRegularFile(const std::string& path) const
{
    struct stat target {};
    return !path.empty() && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
}

std::vector<ListedEntry> PosixFileSystem::list(const std::string& folder) const
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        throw errorFor(errno, folder);
    std::vector<ListedEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                throw errorFor(errno, folder);
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target {};
            isFolder = ::stat(joined(folder, name).c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    return entries;
}

std::optional<FolderIdentity> PosixFileSystem::identity(const std::string& path) const
{
    struct stat target {};
    if (path.empty() || ::stat(path.c_str(), &target) != 0)
        return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(target.st_dev),
                          static_cast<std::uint64_t>(target.st_ino)};
}

const FileSystem& systemFileSystem()
{
    static const PosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace sw::inputs::folders
