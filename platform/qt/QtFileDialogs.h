// The common file dialog through QFileDialog.
#pragma once

#include "platform/FileDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace sw::platform::qt {

class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    std::vector<std::string> openFiles(const FileDialogRequest& request) override;
    std::string saveFile(const FileDialogRequest& request) override;

    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|" as Qt writes it:
    // "Text Files (*.txt);;All Files (*.*)". The descriptions carry the patterns Qt filters by.
    [[nodiscard]] static QString qtFilter(const std::string& filter);

private:
    QPointer<QWidget> m_parent;
    QString m_lastFolder; // the shared dialog keeps its folder from one use to the next
};

} // namespace sw::platform::qt
