// Settings kept with QSettings: organisation "Kestrelon", group "Sheetwright", values as text.
#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>
#include <memory>

namespace sw::platform::qt {

class QtSettingsStore final : public SettingsStore {
public:
    // The user's settings (on Linux ~/.config/Kestrelon.conf).
    QtSettingsStore();
    // Settings in an INI file of its own: for tests and portable use.
    explicit QtSettingsStore(const QString& iniFile);

    [[nodiscard]] std::string read(const std::string& key, const std::string& fallback) const override;
    void write(const std::string& key, const std::string& value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace sw::platform::qt
