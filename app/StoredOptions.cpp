#include "app/StoredOptions.h"

namespace sw::app {
namespace {

// A key that the store does not hold reads as this text, which no option takes.
constexpr const char* kAbsent = "\x01";

} // namespace

std::vector<std::string> readStoredOptions(const platform::SettingsStore& store,
                                           convert::ConversionOptions& options, convert::OptionTable table)
{
    std::vector<std::string> problems;
    for (const convert::Option& option : table) {
        if (option.key.empty())
            continue;
        const std::string text = store.read(option.key, kAbsent);
        if (text == kAbsent)
            continue;
        const auto problem = convert::applyStoredText(option, text, options);
        if (problem && !option.quietWhenUnusable)
            problems.push_back("The setting \"" + option.key + "\" holds \"" + text + "\", " + *problem +
                               ".");
    }
    return problems;
}

void writeStoredOptions(platform::SettingsStore& store, const convert::ConversionOptions& options,
                        convert::OptionTable table)
{
    for (const convert::Option& option : table) {
        if (!option.key.empty())
            store.write(option.key, convert::storedText(option, options));
    }
}

} // namespace sw::app
