#include "platform/qt/QtMessageBoxes.h"

#include "platform/qt/DialogTexts.h"

#include <QMessageBox>

namespace sw::platform::qt {

MessageAnswer QtMessageBoxes::show(const MessageRequest& request)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(titleOrProgramName(request.title, m_parent));
    // File names such as "a<b>c.xlsx" are shown as written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(withLfBreaks(request.text));
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

} // namespace sw::platform::qt
