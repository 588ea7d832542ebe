#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace sw::platform::qt {

void QtShell::openUrl(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void QtShell::openFolder(const std::string& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace sw::platform::qt
