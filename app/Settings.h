// The store the window writes each of its settings through, which turns a failing write
// into one message instead of an exception out of a Qt slot.
#pragma once

#include "convert/OptionTable.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

#include <string>

namespace sw::app {

// The settings' keys, kinds and defaults live in the core's tables: the conversion options in
// convert::optionTable(), the window's own controls in convert::settings.
using convert::OptionKind;
using convert::Setting;
namespace settings = convert::settings;

// A settings store that never throws on writing. The first write that fails shows
// kSettingsNotSaved with the store's reason; later failures stay quiet until a write succeeds
// again, so a read-only or full disk gives one message however many options are clicked.
class GuardedSettings final : public platform::SettingsStore {
public:
    GuardedSettings(platform::SettingsStore& store, platform::MessageBoxes& boxes)
        : m_store(store), m_boxes(boxes)
    {
    }

    [[nodiscard]] std::string read(const std::string& key, const std::string& fallback) const override
    {
        return m_store.read(key, fallback);
    }
    [[nodiscard]] std::string read(const Setting& setting) const
    {
        return m_store.read(setting.key, setting.fallback);
    }
    // Writes through to the store; a failure is reported as above and swallowed.
    void write(const std::string& key, const std::string& value) override;
    void write(const Setting& setting, const std::string& value) { write(setting.key, value); }

    // False since a write failed, until one succeeds.
    [[nodiscard]] bool saving() const { return !m_failing; }

private:
    platform::SettingsStore& m_store;
    platform::MessageBoxes& m_boxes;
    bool m_failing = false;
};

// The message a failing write gives; the store's reason follows it on a line of its own.
inline constexpr const char* kSettingsNotSaved =
    "Your choices cannot be saved, so the next start will not remember them. The program goes on "
    "with the choices as they are shown.\r\n\r\n"
    "Check that the disk has room and that you may write to the settings file.";

} // namespace sw::app
