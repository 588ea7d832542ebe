// The clipboard through QClipboard.
#pragma once

#include "platform/Clipboard.h"

namespace sw::platform::qt {

class QtClipboard final : public Clipboard {
public:
    void clear() override;
    void setText(const std::string& text) override;
};

} // namespace sw::platform::qt
