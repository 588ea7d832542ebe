// Test fake: records the requests and answers from queues (cancel once they are empty).
#pragma once

#include "platform/FileDialogs.h"
#include "platform/fakes/NextAnswer.h"

#include <deque>

namespace sw::platform::fakes {

class FakeFileDialogs final : public FileDialogs {
public:
    std::vector<std::string> openFiles(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        return nextAnswer(openAnswers);
    }
    std::string saveFile(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        return nextAnswer(saveAnswers);
    }

    std::vector<FileDialogRequest> requests;
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::string> saveAnswers;
};

} // namespace sw::platform::fakes
