#include "platform/qt/QtSettingsStore.h"

#include <stdexcept>

namespace sw::platform::qt {
namespace {
// Keys such as "Read Option" hold spaces, which QSettings keeps as they are within a group.
QString keyPath(const std::string& key)
{
    return "Sheetwright/" + QString::fromStdString(key);
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Kestrelon"))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

std::string QtSettingsStore::read(const std::string& key, const std::string& fallback) const
{
    const QVariant value = m_settings->value(keyPath(key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void QtSettingsStore::write(const std::string& key, const std::string& value)
{
    m_settings->setValue(keyPath(key), QString::fromStdString(value));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error("Cannot save the setting \"" + key + "\" to " +
                                 m_settings->fileName().toStdString());
}

} // namespace sw::platform::qt
