#include "windows/ApplicationWindows.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

QList<QWidget *> applicationWindows()
{
    // topLevelWidgets() comes from an unordered set, so the order is taken
    // from the application's window list instead.
    const auto windows = QGuiApplication::allWindows();
    const auto rank = [&windows](const QWidget *widget) {
        const auto *handle = widget->windowHandle();
        const auto index = handle ? windows.indexOf(handle) : -1;
        return index < 0 ? windows.size() : index;
    };
    auto widgets = QApplication::topLevelWidgets();
    std::stable_sort(widgets.begin(), widgets.end(),
                     [&rank](const QWidget *a, const QWidget *b) { return rank(a) < rank(b); });
    return widgets;
}

} // namespace platform
