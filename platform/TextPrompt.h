// A modal prompt for one line of text (an input box).
#pragma once

#include <string>

namespace sw::platform {

struct TextPromptRequest {
    std::string prompt;      // exact text; may hold CR or CR LF line breaks
    std::string title;       // empty: the application title
    std::string defaultText; // the text the box starts with

    bool operator==(const TextPromptRequest&) const = default;
};

class TextPrompt {
public:
    virtual ~TextPrompt() = default;
    // The text the user confirmed; empty when the user cancels.
    [[nodiscard]] virtual std::string ask(const TextPromptRequest& request) = 0;
};

} // namespace sw::platform
