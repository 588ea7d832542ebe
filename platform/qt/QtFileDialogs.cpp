#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace sw::platform::qt {

QString QtFileDialogs::qtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt reads the patterns from the parentheses; add them where the description has none.
        if (!description.contains('('))
            description += " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
        entries.append(description);
    }
    return entries.join(";;");
}

std::vector<std::string> QtFileDialogs::openFiles(const FileDialogRequest& request)
{
    const QString folder =
        request.initialFolder.empty() ? m_lastFolder : QString::fromStdString(request.initialFolder);
    const QStringList chosen = QFileDialog::getOpenFileNames(m_parent, QString::fromStdString(request.title),
                                                             folder, qtFilter(request.filter));
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen.front()).absolutePath();
    return paths;
}

std::string QtFileDialogs::saveFile(const FileDialogRequest& request)
{
    const QString folder =
        request.initialFolder.empty() ? m_lastFolder : QString::fromStdString(request.initialFolder);
    const QString path =
        QFileDialog::getSaveFileName(m_parent, QString::fromStdString(request.title), folder,
                                     qtFilter(request.filter), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
    return path.toStdString();
}

} // namespace sw::platform::qt
