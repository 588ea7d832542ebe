#include "inputs/folders/AddFolder.h"

#include "handlers/ErrorReport.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

namespace sw::inputs::folders {
namespace {

constexpr std::uint32_t kHiddenSystemDirectory = kHidden | kSystem | kDirectory;             // 22
constexpr std::uint32_t kHiddenSystemDirectoryLink = kHiddenSystemDirectory | kReparsePoint; // 1046
constexpr std::uint32_t kHiddenArchive = kHidden | kArchive;                                 // 34

// Decodes UTF-8 into code points; nothing when the text is not valid UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1, point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        points.push_back(point);
        i += length;
    }
    return points;
}

// Case folding for wildcard matching: ASCII and the Latin-1 letters.
char32_t folded(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    return c;
}

bool isRootFolder(std::string_view path)
{
    return !path.empty() && path.find_first_not_of('/') == std::string_view::npos;
}

// A drive's root folder, or any folder whose attributes are not exactly 22 or 1046. Throws
// when the attributes cannot be read.
bool acceptedForWalking(const std::string& path, const FileSystem& fileSystem)
{
    if (isRootFolder(path))
        return true;
    const auto bits = fileSystem.attributes(path);
    if (!bits)
        throw FileSystemError(FileSystemErrorCode::PathNotFound, "Path not found");
    return *bits != kHiddenSystemDirectory && *bits != kHiddenSystemDirectoryLink;
}

// The walk with the state shared by all its levels: the report trap and the folders walked.
class Walk {
public:
    explicit Walk(WalkServices& services)
        : m_services(services),
          m_trap(services.boxes, {"Tolvane", "AddFolder", "GetSubDirectories2016"}, services.supportEmail)
    {
    }

    // Walks `folders` and returns how many of its entries were removed.
    std::size_t run(FolderCollection& folders, bool recurse)
    {
        const FileSystem& fileSystem = m_services.fileSystem;
        FolderCollection below; // 100 to 104
        // Failures remove entries from `folders`, so go through the entries it started with.
        const FolderCollection entries = folders;
        std::size_t removed = 0;
        for (const std::string& entry : entries) { // 106
            if (!IsFolder(entry, fileSystem))      // 108
                continue;
            if (entry.size() >= kPathLimit) // 110
                continue;
            int line = 112;
            try {
                examine(entry, below, line);
            } catch (const FileSystemError& error) {
                if (error.code() == FileSystemErrorCode::Other)
                    m_trap.report(line, error.what());
                else
                    removed += removeFirst(folders, entry);
            } catch (...) {
                m_trap.report(line, convert::describeCurrentException());
            }
        }
        // The deeper levels append their accepted folders behind the subfolders listed here.
        std::size_t listedHere = below.size();
        if (recurse && !below.empty()) // 150
            listedHere -= run(below, true);
        for (std::size_t i = 0; i < below.size(); ++i) { // 152
            std::string& folder = below[i];
            // Deeper folders were tested where they were listed; testing them again on every
            // level above would cost time growing with the square of the depth.
            if (i >= listedHere) {
                folders.push_back(std::move(folder));
                continue;
            }
            if (m_trap.test(154, [&] { return IsFolder(folder, fileSystem); })) {
                m_trap.step(156, [&] { pump(); });
                if (m_trap.test(158, [&] { return acceptedForWalking(folder, fileSystem); }))
                    m_trap.step(160, [&] { folders.push_back(folder); });
            }
        }
        return removed;
    }

private:
    // Steps 112 to 136 for one folder: appends its accepted subfolders to `below`. `line`
    // follows the step being run, for the report.
    void examine(const std::string& entry, FolderCollection& below, int& line)
    {
        const FileSystem& fileSystem = m_services.fileSystem;
        line = 112;
        const auto identity = fileSystem.identity(entry);
        if (!identity)
            throw FileSystemError(FileSystemErrorCode::PathNotFound, "Path not found");
        line = 114;
        pump();
        line = 116;
        if (!acceptedForWalking(entry, fileSystem))
            return;
        // A folder reached again through a symbolic link would be walked, and its files
        // listed, once more on each route; a link to an ancestor would never end.
        if (!m_walked.insert(*identity).second)
            throw FileSystemError(FileSystemErrorCode::PathNotFound, "Folder already walked");
        line = 118;
        const std::vector<ListedEntry> listing = fileSystem.list(entry);
        for (const ListedEntry& listed : listing) {
            if (!listed.folder)
                continue;
            line = 120;
            pump();
            line = 122;
            const std::string& name = listed.name;
            if (name.size() >= kPathLimit || HasBadNameChars(name) || name == "." ||
                name == "..") // 124 to 130
                continue;
            line = 132;
            below.push_back(entry + name + "/");
        }
    }

    void pump()
    {
        if (m_services.processEvents)
            m_services.processEvents();
    }

    static std::size_t removeFirst(FolderCollection& folders, const std::string& entry)
    {
        const auto found = std::find(folders.begin(), folders.end(), entry);
        if (found == folders.end())
            return 0;
        folders.erase(found);
        return 1;
    }

    WalkServices& m_services;
    handlers::ErrorTrap m_trap;
    std::set<FolderIdentity> m_walked;
};

} // namespace

bool IsFolder(const std::string& path, const FileSystem& fileSystem)
{
    if (path.size() >= kPathLimit)
        return false;
    const auto bits = fileSystem.attributes(path);
    return bits && (*bits & kDirectory) != 0;
}

bool IsExistingFile(const std::string& path, const FileSystem& fileSystem)
{
    return path.size() < kPathLimit && fileSystem.isRegularFile(path);
}

bool HasBadNameChars(std::string_view name)
{
    const auto points = decodeUtf8(name);
    if (!points)
        return true;
    return std::any_of(points->begin(), points->end(),
                       [](char32_t c) { return c < 32 || (c >= 127 && c <= 159); });
}

std::string CollapseBackslashes(std::string_view path)
{
    std::string result;
    result.reserve(path.size());
    std::size_t i = 0;
    if (!path.empty() && path.front() == '/') {
        result.push_back('/');
        i = path.find_first_not_of('/');
        if (i == std::string_view::npos)
            return result;
    }
    while (i < path.size()) {
        result.push_back(path[i]);
        i += path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/' ? 2 : 1;
    }
    return result;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern)
{
    const auto text = decodeUtf8(name);
    const auto wild = decodeUtf8(pattern);
    if (!text || !wild)
        return false;
    const std::size_t n = text->size();
    const std::size_t m = wild->size();
    // matches[j]: text[i..] matches wild[j..], for the current i, computed from the end.
    std::vector<char> matches(m + 1, 0), next(m + 1, 0);
    for (std::size_t i = n + 1; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            bool match = false;
            if (j == m) {
                match = i == n;
            } else if ((*wild)[j] == U'*') {
                match = matches[j + 1] || (i < n && next[j]);
            } else if (i == n) {
                // A trailing ".*" matches a name without an extension.
                match = j + 2 == m && (*wild)[j] == U'.' && (*wild)[j + 1] == U'*';
            } else if ((*wild)[j] == U'?' || folded((*wild)[j]) == folded((*text)[i])) {
                match = next[j + 1];
            }
            matches[j] = match;
        }
        std::swap(matches, next);
    }
    return next[0] != 0;
}

std::vector<std::string> ListFiles(std::string folder, std::string_view pattern, const FileSystem& fileSystem)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::vector<ListedEntry> listing;
    try {
        listing = fileSystem.list(folder);
    } catch (const FileSystemError& error) {
        if (error.code() == FileSystemErrorCode::Other)
            throw;
        return {};
    }
    std::vector<std::string> names;
    for (const ListedEntry& entry : listing) {
        if (entry.folder || !decodeUtf8(entry.name) || !MatchesWildcard(entry.name, pattern))
            continue;
        if (IsExistingFile(folder + entry.name, fileSystem))
            names.push_back(entry.name);
    }
    return names;
}

std::string BrowseForFolder(platform::FolderPicker& picker, const std::string& prompt,
                            const std::string& initialFolder, const FileSystem& fileSystem)
{
    const std::string start = IsFolder(initialFolder, fileSystem) ? initialFolder : std::string();
    std::string chosen = picker.browseForFolder(prompt, start);
    const auto nul = chosen.find('\0');
    if (nul != std::string::npos)
        chosen.resize(nul);
    return chosen;
}

void GetSubDirectories2016(FolderCollection& folders, bool recurse, WalkServices& services)
{
    (void)Walk(services).run(folders, recurse);
}

std::vector<std::string> CollectFolderFiles(const FolderCollection& folders, std::string_view pattern,
                                            const FileSystem& fileSystem)
{
    std::vector<std::string> files;
    for (const std::string& entry : folders) {
        const std::string folder = entry.substr(0, entry.empty() ? 0 : entry.size() - 1); // 118
        for (const std::string& name : ListFiles(folder, pattern, fileSystem)) {          // 120
            if (name.front() == '~')                                                      // 124
                continue;
            const std::string path = folder + "/" + name;                                          // 126
            if (IsExistingFile(path, fileSystem) && fileSystem.attributes(path) != kHiddenArchive) // 128
                files.push_back(CollapseBackslashes(path));
        }
    }
    return files;
}

} // namespace sw::inputs::folders
