// The main window's mouse pointer, shared by every handler.
#pragma once

namespace sw::platform {

// Hourglass marks the window as busy; custom is the hand shown over push buttons.
enum class PointerState { Default, Custom, Hourglass };

class Pointer {
public:
    virtual ~Pointer() = default;
    [[nodiscard]] virtual PointerState state() const = 0;
    virtual void set(PointerState state) = 0;
};

} // namespace sw::platform
