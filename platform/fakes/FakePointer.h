// Test fake: the pointer state plus every state set, in order.
#pragma once

#include "platform/Pointer.h"

#include <vector>

namespace sw::platform::fakes {

class FakePointer final : public Pointer {
public:
    [[nodiscard]] PointerState state() const override { return m_state; }
    void set(PointerState state) override
    {
        m_state = state;
        history.push_back(state);
    }

    std::vector<PointerState> history;

private:
    PointerState m_state = PointerState::Default;
};

} // namespace sw::platform::fakes
