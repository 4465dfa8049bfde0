/*
 * Lets a window be resized at its edges and moved by a title area. Event filters sit on the
 * widget, to learn when its QWindow appears or changes, on that QWindow, for the mouse events, and
 * on the title area, for the press that starts a move. Each drag is offered to the windowing
 * system first. If that declines, m_drag, the press position and the starting frame carry a manual
 * drag until a button is released.
 */
#include "windows/FramelessWindowFrame.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// Expects at least one edge; with none it would return the vertical cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right resize along the falling diagonal.
        const bool falling = ((edges & Qt::TopEdge) && (edges & Qt::LeftEdge))
                             || ((edges & Qt::BottomEdge) && (edges & Qt::RightEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

FramelessWindowFrame::FramelessWindowFrame(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    if (window->windowHandle())
        watchWindow();
}

FramelessWindowFrame::~FramelessWindowFrame()
{
    // The override cursor belongs to the application and would outlast this object if it were not
    // restored.
    setEdgeCursor({});
}

void FramelessWindowFrame::setTitleArea(QWidget *area)
{
    if (m_titleArea)
        m_titleArea->removeEventFilter(this);
    m_titleArea = area;
    if (area)
        area->installEventFilter(this);
}

// A point near a corner gives two edges, one inside gives none. Left and top are tested first, so
// they win where the strips overlap in a very small window. If the grip were 6 and the width 400,
// x from 394 on would be the right edge.
Qt::Edges FramelessWindowFrame::edgesAt(const QSize &size, const QPointF &point)
{
    Qt::Edges edges;
    if (point.x() < kGripWidth)
        edges |= Qt::LeftEdge;
    else if (point.x() >= size.width() - kGripWidth)
        edges |= Qt::RightEdge;
    if (point.y() < kGripWidth)
        edges |= Qt::TopEdge;
    else if (point.y() >= size.height() - kGripWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

// The delta counts from the press, not from the last move, so motion past a limit does not add up.
// With left 100, width 300 and minimum width 200, dragging the left edge by 150 asks for 250, is
// clamped to 400 - 200 = 200, and leaves a width of 200 ending at 400.
QRect FramelessWindowFrame::resized(const QRect &start, Qt::Edges edges, const QPoint &delta,
                                    const QSize &minimum, const QSize &maximum)
{
    int left = start.left();
    int top = start.top();
    // These are one past the last pixel, unlike QRect::right() and bottom(), so the differences
    // below are the exact size.
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    // The edge opposite the one dragged stays where it is.
    if (edges & Qt::LeftEdge)
        left = std::clamp(left + delta.x(), right - maximum.width(), right - minimum.width());
    if (edges & Qt::RightEdge)
        right = std::clamp(right + delta.x(), left + minimum.width(), left + maximum.width());
    if (edges & Qt::TopEdge)
        top = std::clamp(top + delta.y(), bottom - maximum.height(), bottom - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = std::clamp(bottom + delta.y(), top + minimum.height(), top + maximum.height());
    return QRect(left, top, right - left, bottom - top);
}

bool FramelessWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // The window's own window exists from its first show on.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            watchWindow();
        return false;
    }
    // The QWindow receives mouse events before they are passed on to widgets, so a press on the
    // grip can be taken before a child under it sees it.
    if (watched == m_watched)
        return windowEvent(event);
    if (watched == m_titleArea && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && m_drag == Drag::none) {
            startMove(press->globalPosition());
            return true;
        }
    }
    return false;
}

void FramelessWindowFrame::watchWindow()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    // Every show leads here, so a handle that is already watched is left alone.
    if (!handle || handle == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = handle;
    handle->installEventFilter(this);
}

bool FramelessWindowFrame::windowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = edgesAt(m_window->size(), press->position());
        if (!edges)
            return false;
        // When the system takes over the resize, m_drag stays none and later moves are not handled
        // as a manual drag.
        if (m_watched->startSystemResize(edges))
            return true;
        m_drag = Drag::resize;
        m_edges = edges;
        m_pressPosition = press->globalPosition().toPoint();
        m_startFrame = m_window->geometry();
        return true;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        const QPoint delta = move->globalPosition().toPoint() - m_pressPosition;
        switch (m_drag) {
        case Drag::move:
            m_window->move(m_startFrame.topLeft() + delta);
            return true;
        case Drag::resize:
            m_window->setGeometry(resized(m_startFrame, m_edges, delta, m_window->minimumSize(),
                                          m_window->maximumSize()));
            return true;
        case Drag::none:
            // With a button held, the pointer is busy with something inside the window, so the
            // cursor is left as it is.
            if (move->buttons() == Qt::NoButton)
                setEdgeCursor(edgesAt(m_window->size(), move->position()));
            return false;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (m_drag == Drag::none)
            return false;
        m_drag = Drag::none;
        return true;
    case QEvent::Leave:
        setEdgeCursor({});
        return false;
    default:
        return false;
    }
}

void FramelessWindowFrame::startMove(const QPointF &globalPosition)
{
    if (m_watched && m_watched->startSystemMove())
        return;
    m_drag = Drag::move;
    m_pressPosition = globalPosition.toPoint();
    m_startFrame = m_window->geometry();
}

void FramelessWindowFrame::setEdgeCursor(Qt::Edges edges)
{
    if (edges) {
        const QCursor cursor(cursorFor(edges));
        // Setting a second override would push another entry on the application's cursor stack,
        // and the single restore below would leave one behind.
        if (m_cursorOverridden)
            QGuiApplication::changeOverrideCursor(cursor);
        else
            QGuiApplication::setOverrideCursor(cursor);
        m_cursorOverridden = true;
    } else if (m_cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
}

} // namespace platform
