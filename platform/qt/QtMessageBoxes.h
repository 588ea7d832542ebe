// Message boxes shown with QMessageBox.
#pragma once

#include "platform/MessageBoxes.h"

class QWidget;

namespace sw::platform::qt {

class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : m_parent(parent) {}
    MessageAnswer show(const MessageRequest& request) override;
    // The window the boxes are modal to.
    void setParent(QWidget* parent) { m_parent = parent; }

private:
    QWidget* m_parent;
};

} // namespace sw::platform::qt
