// Test fake: records every box shown and answers from a queue (Ok, or Yes for a question,
// once the queue is empty).
#pragma once

#include "platform/MessageBoxes.h"
#include "platform/fakes/NextAnswer.h"

#include <deque>
#include <vector>

namespace sw::platform::fakes {

class FakeMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const MessageRequest& request) override
    {
        shown.push_back(request);
        return nextAnswer(answers,
                          request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok);
    }

    // The texts of the boxes shown, in order.
    [[nodiscard]] std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& request : shown)
            result.push_back(request.text);
        return result;
    }

    std::vector<MessageRequest> shown;
    std::deque<MessageAnswer> answers;
};

} // namespace sw::platform::fakes
