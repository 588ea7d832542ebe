// The window pointer: default arrow, the custom hand, or the busy hourglass.
#pragma once

#include "platform/Pointer.h"

#include <QCursor>

class QWidget;

namespace sw::platform::qt {

class QtPointer final : public Pointer {
public:
    explicit QtPointer(QWidget* window) : m_window(window) {}

    // The picture used for the custom state; without one the custom state shows the arrow.
    void setCustomCursor(const QCursor& cursor) { m_custom = cursor; }

    [[nodiscard]] PointerState state() const override { return m_state; }
    void set(PointerState state) override;

private:
    QWidget* m_window;
    QCursor m_custom{Qt::ArrowCursor};
    PointerState m_state = PointerState::Default;
};

} // namespace sw::platform::qt
