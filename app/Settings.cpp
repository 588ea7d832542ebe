#include "app/Settings.h"

#include "handlers/ErrorReport.h"

namespace sw::app {

void GuardedSettings::write(const std::string& key, const std::string& value)
{
    try {
        m_store.write(key, value);
        m_failing = false;
        return;
    } catch (...) {
        if (m_failing)
            return;
        m_failing = true;
        const std::string reason = convert::describeCurrentException();
        try {
            (void)m_boxes.show({std::string(kSettingsNotSaved) + "\r\n\r\n" + reason, "",
                                platform::MessageIcon::Exclamation, platform::MessageButtons::Ok});
        } catch (...) {
            // Nothing more can be told; the window goes on.
        }
    }
}

} // namespace sw::app
