#include "platform/qt/QtFolderPicker.h"

#include <QFileDialog>
#include <QUrl>

namespace sw::platform::qt {

std::string QtFolderPicker::browseForFolder(const std::string& prompt, const std::string& initialFolder)
{
    // The prompt becomes the caption: the dialog has no text line above its folder tree.
    const QUrl chosen = QFileDialog::getExistingDirectoryUrl(
        m_owner, QString::fromStdString(prompt), QUrl::fromLocalFile(QString::fromStdString(initialFolder)),
        QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
    // A confirmed item without a local path counts as no choice.
    return chosen.isLocalFile() ? chosen.toLocalFile().toStdString() : std::string();
}

} // namespace sw::platform::qt
