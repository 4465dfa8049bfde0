#include "windows/WindowHints.h"

#include "x11/X11Connection.h"
#include "x11/X11WindowHints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

const char *const skipTaskbarProperty = "quaddle_skipTaskbar";
const char *const allDesktopsProperty = "quaddle_onAllDesktops";

enum class Hint { skipTaskbar, allDesktops };

void apply(QWidget *window, Hint hint)
{
    X11Connection *connection = X11Connection::application();
    QWindow *handle = window->windowHandle();
    if (!connection || !handle || !handle->handle())
        return;
    const auto id = quint32(window->winId());
    // A widget is visible already while its show event is delivered, before
    // its window is mapped; the window itself says whether it is.
    const bool mapped = handle->isVisible();
    if (hint == Hint::skipTaskbar)
        X11WindowHints::setSkipTaskbar(*connection, id,
                                       window->property(skipTaskbarProperty).toBool(), mapped);
    else
        X11WindowHints::setOnAllDesktops(*connection, id,
                                         window->property(allDesktopsProperty).toBool(), mapped);
}

/// Applies the hints of every window that has them as it is shown: its
/// show event comes before the window is mapped, so the window manager
/// finds them when it maps the window.
class ShowWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        if (widget->property(skipTaskbarProperty).isValid())
            apply(widget, Hint::skipTaskbar);
        if (widget->property(allDesktopsProperty).isValid())
            apply(widget, Hint::allDesktops);
        return false;
    }
};

void watchShows()
{
    static ShowWatch *const watch = [] {
        auto *filter = new ShowWatch;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(watch);
}

} // namespace

void WindowHints::setSkipTaskbar(QWidget *window, bool skip)
{
    watchShows();
    window->setProperty(skipTaskbarProperty, skip);
    apply(window, Hint::skipTaskbar);
}

void WindowHints::setOnAllDesktops(QWidget *window, bool all)
{
    watchShows();
    window->setProperty(allDesktopsProperty, all);
    apply(window, Hint::allDesktops);
}

bool WindowHints::skipsTaskbar(const QWidget *window)
{
    return window->property(skipTaskbarProperty).toBool();
}

bool WindowHints::isOnAllDesktops(const QWidget *window)
{
    return window->property(allDesktopsProperty).toBool();
}

} // namespace platform
