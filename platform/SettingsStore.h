// The per-user settings: text values under one section, read with a default for absent keys.
#pragma once

#include <string>

namespace sw::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `fallback` when the key is absent.
    [[nodiscard]] virtual std::string read(const std::string& key, const std::string& fallback) const = 0;
    // Throws when the store cannot be written.
    virtual void write(const std::string& key, const std::string& value) = 0;
};

} // namespace sw::platform
