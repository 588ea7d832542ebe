// Test fake: records every request and answers from a queue (cancel once it is empty).
#pragma once

#include "platform/FolderPicker.h"
#include "platform/fakes/NextAnswer.h"

#include <deque>
#include <utility>
#include <vector>

namespace sw::platform::fakes {

class FakeFolderPicker final : public FolderPicker {
public:
    std::string browseForFolder(const std::string& prompt, const std::string& initialFolder) override
    {
        requests.emplace_back(prompt, initialFolder);
        return nextAnswer(answers);
    }

    // (prompt, initial folder) of each request, in order.
    std::vector<std::pair<std::string, std::string>> requests;
    std::deque<std::string> answers;
};

} // namespace sw::platform::fakes
