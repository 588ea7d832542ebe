// Folder services for the input list: path tests, the folder picker, the breadth-first folder
// walk and the collection of the files found in a walked folder tree. No Qt.
#pragma once

#include "inputs/folders/FolderFileSystem.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::inputs::folders {

// Ordered folder paths, each ending with "/". Entries are joined by plain concatenation, so
// the root folder's entry is "//" and the folders below it "//usr/"; the file calls treat the
// doubled separator as one.
using FolderCollection = std::vector<std::string>;

// Paths this long or longer are never reached: IsFolder and IsExistingFile give false.
inline constexpr std::size_t kPathLimit = PATH_MAX;

// True when the path's attributes carry the directory bit; false when they cannot be read or
// the path is kPathLimit characters or longer. Never throws. IsFolder("/tmp") == true.
[[nodiscard]] bool IsFolder(const std::string& path, const FileSystem& fileSystem = systemFileSystem());

// True when the path names an existing regular file; a folder, a missing path, a path
// kPathLimit characters or longer or any failure give false. IsExistingFile("/etc/hostname").
[[nodiscard]] bool IsExistingFile(const std::string& path, const FileSystem& fileSystem = systemFileSystem());

// True when a name holds a control character (code points below 32 or from 127 to 159) or is
// not valid UTF-8, the file-name encoding: such names cannot be carried through the program's
// file calls and lists. "?" is an ordinary character. HasBadNameChars("a\tb") == true.
[[nodiscard]] bool HasBadNameChars(std::string_view name);

// Cleans repeated "/" in one left-to-right pass that does not rescan its output, so "a//b"
// gives "a/b" and "a///b" gives "a//b". A leading run of any length becomes the single root
// "/" (this platform has no network-path prefix to keep): "//usr/a.xls" gives "/usr/a.xls".
[[nodiscard]] std::string CollapseBackslashes(std::string_view path);

// True when `name` matches the wildcard `pattern`: "*" any run of characters, "?" one
// character, letter case ignored; a trailing ".*" also matches a name without a dot, so
// "*.*" matches every name. MatchesWildcard("Book.XLSX", "*.xl*") == true.
[[nodiscard]] bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The names (without folder) of the files in `folder` that match `pattern`, in listing order;
// folders, names that are not valid UTF-8 and entries that IsExistingFile rejects are left
// out. A folder that is missing or may not be read gives no names; other listing failures
// throw FileSystemError. ListFiles("/data", "*.xl*") might give {"a.xls", "b.xlsx"}.
[[nodiscard]] std::vector<std::string> ListFiles(std::string folder, std::string_view pattern,
                                                 const FileSystem& fileSystem = systemFileSystem());

// Shows the folder picker with `prompt`, starting at `initialFolder` when that is an existing
// folder (otherwise where the picker starts by itself). Returns the chosen folder's path, cut
// at its first NUL, or empty when the user cancels.
[[nodiscard]] std::string BrowseForFolder(platform::FolderPicker& picker, const std::string& prompt,
                                          const std::string& initialFolder,
                                          const FileSystem& fileSystem = systemFileSystem());

// What the folder walk talks to.
struct WalkServices {
    const FileSystem& fileSystem;
    platform::MessageBoxes& boxes; // for the common error report
    std::string supportEmail;
    std::function<void()> processEvents; // lets the window handle pending events; may be empty
};

// Grows `folders` into the whole tree below its entries, breadth first: the entries it started
// with, then every first-level subfolder (grouped by parent, siblings in listing order), then
// every second-level one, and so on. Subfolders whose names HasBadNameChars rejects or whose
// attributes are exactly 22 or 1046 are left out with everything below them. A folder that
// may not be listed or has vanished is removed from its collection silently; any other
// failure is shown in the common error report and the walk goes on. A folder reached a second
// time (same device and inode, e.g. through a symbolic link) is removed, so the walk ends on
// any tree and lists no file twice.
void GetSubDirectories2016(FolderCollection& folders, bool recurse, WalkServices& services);

// The files of every folder of `folders`, in order: for each entry, the names ListFiles gives
// for `pattern`, except those starting with "~" and files whose attributes are exactly 34
// (hidden and archive, i.e. a writable dot-file), joined to the folder and cleaned by
// CollapseBackslashes. Listing failures other than a missing or unreadable folder throw.
[[nodiscard]] std::vector<std::string> CollectFolderFiles(const FolderCollection& folders,
                                                          std::string_view pattern,
                                                          const FileSystem& fileSystem = systemFileSystem());

} // namespace sw::inputs::folders
