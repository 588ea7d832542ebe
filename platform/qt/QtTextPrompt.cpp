#include "platform/qt/QtTextPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QRegularExpression>

namespace sw::platform::qt {

std::string QtTextPrompt::ask(const TextPromptRequest& request)
{
    // The prompts use CR LF and lone CR as line breaks; Qt breaks lines at LF only.
    QString prompt = QString::fromStdString(request.prompt);
    prompt.replace(QRegularExpression("\r\n?"), "\n");
    const QString title =
        request.title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(request.title);
    bool confirmed = false;
    const QString answer = QInputDialog::getText(m_owner, title, prompt, QLineEdit::Normal,
                                                 QString::fromStdString(request.defaultText), &confirmed);
    return confirmed ? answer.toStdString() : std::string();
}

} // namespace sw::platform::qt
