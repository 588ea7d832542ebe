// Test fake: settings in a map, with every write recorded in order; writes fail while told to,
// as on a read-only or full disk.
#pragma once

#include "platform/SettingsStore.h"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sw::platform::fakes {

class FakeSettingsStore final : public SettingsStore {
public:
    [[nodiscard]] std::string read(const std::string& key, const std::string& fallback) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    }
    void write(const std::string& key, const std::string& value) override
    {
        if (failWrites)
            throw std::runtime_error("Cannot save the setting \"" + key +
                                     "\" to /home/user/.config/Kestrelon.conf");
        values[key] = value;
        writes.emplace_back(key, value);
    }

    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::string>> writes;
    bool failWrites = false;
};

} // namespace sw::platform::fakes
