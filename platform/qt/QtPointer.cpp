#include "platform/qt/QtPointer.h"

#include <QApplication>
#include <QWidget>

namespace sw::platform::qt {

void QtPointer::set(PointerState state)
{
    m_state = state;
    // The hourglass covers every widget while the window is busy, the other states only the window.
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
    switch (state) {
    case PointerState::Hourglass: QApplication::setOverrideCursor(Qt::WaitCursor); break;
    case PointerState::Custom: m_window->setCursor(m_custom); break;
    case PointerState::Default: m_window->unsetCursor(); break;
    }
}

} // namespace sw::platform::qt
