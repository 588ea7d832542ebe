// Test fake: the clipboard's text, and a number of requests to refuse before taking one.
#pragma once

#include "platform/Clipboard.h"

#include <optional>
#include <stdexcept>

namespace sw::platform::fakes {

class FakeClipboard final : public Clipboard {
public:
    void clear() override
    {
        ++requests;
        refuseIfBusy();
        text.reset();
    }
    void setText(const std::string& newText) override
    {
        ++requests;
        refuseIfBusy();
        text = newText;
    }

    std::optional<std::string> text;
    int refusals = 0; // requests still to refuse
    int requests = 0;

private:
    void refuseIfBusy()
    {
        if (refusals > 0) {
            --refusals;
            throw std::runtime_error("clipboard busy");
        }
    }
};

} // namespace sw::platform::fakes
