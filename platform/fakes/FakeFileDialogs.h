// Test fake: records the requests and answers from queues (cancel once they are empty).
#pragma once

#include "platform/FileDialogs.h"

#include <deque>

namespace sw::platform::fakes {

class FakeFileDialogs final : public FileDialogs {
public:
    std::vector<std::string> openFiles(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        if (openAnswers.empty())
            return {};
        auto answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    std::string saveFile(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        if (saveAnswers.empty())
            return {};
        auto answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    std::vector<FileDialogRequest> requests;
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::string> saveAnswers;
};

} // namespace sw::platform::fakes
