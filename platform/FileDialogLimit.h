// The error a file dialog raises when the user chose more than it can return at once.
#pragma once

#include <stdexcept>

namespace sw::platform {

// Thrown by FileDialogs::openFiles when the selection does not fit the dialog's result;
// the caller tells the user to add fewer files at a time.
class SelectionTooLarge : public std::runtime_error {
public:
    SelectionTooLarge() : std::runtime_error("The selection is too large for the file dialog") {}
};

} // namespace sw::platform
