/*
 * Turns a left-button drag on a grip into a run of requested popover sizes. A press starts the
 * drag, each move asks for a new size based on the one then in the settings, and the release ends
 * it. The grip itself changes neither the settings nor the popover.
 */
#include "ResizeHandleNSView.h"

#include "AppSettings.h"

#include <QMouseEvent>

ResizeHandleNSView::ResizeHandleNSView(ResizeCorner corner, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_corner(corner)
    , m_settings(settings)
{
    setFixedSize(kSide, kSide);
    setCursor(cursorShape());
    // Draws nothing: the browser shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

Qt::CursorShape ResizeHandleNSView::cursorShape() const
{
    return m_corner == ResizeCorner::bottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

void ResizeHandleNSView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Also marks that a drag is running: moves and releases do nothing of their own while it is
    // empty.
    m_startSize = QSizeF(m_settings.popoverWidth(), m_settings.popoverHeight());
    // Global, because the grip may move with the popover's corner during the drag, which would
    // shift local positions.
    m_lastPosition = event->globalPosition();
    Q_EMIT dragStarted();
}

void ResizeHandleNSView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_startSize)
        return;
    const QPointF delta = event->globalPosition() - m_lastPosition;
    m_lastPosition = event->globalPosition();
    const qreal width = m_settings.popoverWidth();
    const qreal height = m_settings.popoverHeight();
    // From 400 by 500, a move of 10 left and 5 down asks for 410 by 505 at the left grip and 390
    // by 505 at the right. Limits aren't applied here.
    Q_EMIT resizeRequested(
            QSizeF(m_corner == ResizeCorner::bottomRight ? width + delta.x() : width - delta.x(),
                   height + delta.y()));
}

void ResizeHandleNSView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_startSize) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_startSize.reset();
    Q_EMIT dragEnded();
}
