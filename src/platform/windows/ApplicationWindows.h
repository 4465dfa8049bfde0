#pragma once

#include <QList>

class QWidget;

namespace platform {

/// The application's top-level widgets in the order the application lists
/// its windows (QGuiApplication::allWindows(), newest window first), followed
/// by those that have no window yet.
QList<QWidget *> applicationWindows();

} // namespace platform
