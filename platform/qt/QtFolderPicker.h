// The folder picker through QFileDialog, showing folders only.
#pragma once

#include "platform/FolderPicker.h"

#include <QPointer>
#include <QWidget>

namespace sw::platform::qt {

class QtFolderPicker final : public FolderPicker {
public:
    explicit QtFolderPicker(QWidget* owner = nullptr) : m_owner(owner) {}
    // The window the dialog is modal to.
    void setParent(QWidget* owner) { m_owner = owner; }

    std::string browseForFolder(const std::string& prompt, const std::string& initialFolder) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace sw::platform::qt
