#include "platform/qt/QtTextPrompt.h"

#include "platform/qt/DialogTexts.h"

#include <QInputDialog>

namespace sw::platform::qt {

std::string QtTextPrompt::ask(const TextPromptRequest& request)
{
    bool confirmed = false;
    const QString answer = QInputDialog::getText(m_owner, titleOrProgramName(request.title),
                                                 withLfBreaks(request.prompt), QLineEdit::Normal,
                                                 QString::fromStdString(request.defaultText), &confirmed);
    return confirmed ? answer.toStdString() : std::string();
}

} // namespace sw::platform::qt
