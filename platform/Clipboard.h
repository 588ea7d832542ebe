// The system clipboard's plain text.
#pragma once

#include <string>

namespace sw::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Both throw when the clipboard refuses (held by another program).
    virtual void clear() = 0;
    virtual void setText(const std::string& text) = 0;
};

} // namespace sw::platform
