// The folder picker: the user chooses one folder of the file system.
#pragma once

#include <string>

namespace sw::platform {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // Shows the picker with `prompt` above the folder tree, starting at `initialFolder` (empty:
    // wherever the picker starts by itself). Returns the chosen folder's full path, or empty
    // when the user cancels or confirms something that is not a folder of the file system.
    [[nodiscard]] virtual std::string browseForFolder(const std::string& prompt,
                                                      const std::string& initialFolder) = 0;
};

} // namespace sw::platform
