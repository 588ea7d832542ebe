#include "app/StoredOptions.h"

namespace sw::app {
namespace {

// A key that the store does not hold reads as this text, which no option takes.
constexpr const char* kAbsent = "\x01";

} // namespace

std::vector<std::string> readStoredOptions(const platform::SettingsStore& store,
                                           convert::ConversionOptions& options, convert::OptionTable table)
{
    return convert::applyStoredSettings(
        [&](const std::string& key) -> std::optional<std::string> {
            std::string text = store.read(key, kAbsent);
            if (text == kAbsent)
                return std::nullopt;
            return text;
        },
        options, table);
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
