// The one-line text prompt through QInputDialog.
#pragma once

#include "platform/TextPrompt.h"

#include <QPointer>
#include <QWidget>

namespace sw::platform::qt {

class QtTextPrompt final : public TextPrompt {
public:
    explicit QtTextPrompt(QWidget* owner = nullptr) : m_owner(owner) {}
    // The window the dialog is modal to.
    void setParent(QWidget* owner) { m_owner = owner; }

    std::string ask(const TextPromptRequest& request) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace sw::platform::qt
