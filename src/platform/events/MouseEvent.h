#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace platform {

/// One press of the left mouse button as the mouse monitors see it.
struct MouseEvent
{
    /// The window pressed in; none for a press outside the application.
    QPointer<QWidget> window;
    /// Where, in the window's coordinates; in screen coordinates without a
    /// window.
    QPointF location;
    /// The modifier keys held (ModifierFlag bits).
    quint64 modifierFlags{ 0 };
};

} // namespace platform
