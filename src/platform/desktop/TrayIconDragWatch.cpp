#include "desktop/TrayIconDragWatch.h"

#include <QDragEnterEvent>

namespace platform {

TrayIconDragWatch::TrayIconDragWatch(QWidget *window, Handler handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

TrayIconDragWatch::~TrayIconDragWatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool TrayIconDragWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        // Refused, so that the drag source sees no target here and the drop
        // goes nowhere; the report is what the icon is for.
        enter->setDropAction(Qt::IgnoreAction);
        enter->ignore();
        if (enter->mimeData())
            m_handler(*enter->mimeData());
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        return false;
    }
}

} // namespace platform
