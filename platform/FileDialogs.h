// The window's common file dialog: open one or several files, or name a file to save.
#pragma once

#include <string>
#include <vector>

namespace sw::platform {

struct FileDialogRequest {
    std::string title;
    // Entries as "Description|patterns|", e.g. "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|".
    std::string filter;
    // The folder the dialog opens in; empty: wherever it was last.
    std::string initialFolder;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The full paths chosen, in the dialog's order; empty when cancelled.
    [[nodiscard]] virtual std::vector<std::string> openFiles(const FileDialogRequest& request) = 0;
    // The full path typed or chosen, exactly as given (no extension added, no overwrite
    // question); empty when cancelled.
    [[nodiscard]] virtual std::string saveFile(const FileDialogRequest& request) = 0;
};

} // namespace sw::platform
