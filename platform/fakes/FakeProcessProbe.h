// Test fake: answers whatever the test sets, or throws when told to.
#pragma once

#include "platform/ProcessProbe.h"

#include <stdexcept>

namespace sw::platform::fakes {

class FakeProcessProbe final : public ProcessProbe {
public:
    [[nodiscard]] bool spreadsheetProgramRunning() const override
    {
        ++calls;
        if (fails)
            throw std::runtime_error("process list unreadable");
        return running;
    }

    bool running = false;
    bool fails = false;
    mutable int calls = 0;
};

} // namespace sw::platform::fakes
