// Test fake: records every request and answers from a queue (cancel once it is empty).
#pragma once

#include "platform/TextPrompt.h"
#include "platform/fakes/NextAnswer.h"

#include <deque>
#include <vector>

namespace sw::platform::fakes {

class FakeTextPrompt final : public TextPrompt {
public:
    std::string ask(const TextPromptRequest& request) override
    {
        requests.push_back(request);
        return nextAnswer(answers);
    }

    std::vector<TextPromptRequest> requests;
    std::deque<std::string> answers;
};

} // namespace sw::platform::fakes
