#include "platform/qt/QtPointer.h"

#include <QWidget>

namespace sw::platform::qt {

void QtPointer::set(PointerState state)
{
    m_state = state;
    // Every state is the window's own cursor: the window's children show it too, while message
    // boxes and dialogs, which are windows of their own, keep their arrow.
    switch (state) {
    case PointerState::Hourglass:
        m_window->setCursor(Qt::WaitCursor);
        break;
    case PointerState::Custom:
        m_window->setCursor(m_custom);
        break;
    case PointerState::Default:
        m_window->unsetCursor();
        break;
    }
}

} // namespace sw::platform::qt
