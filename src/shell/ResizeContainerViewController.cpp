/*
 * Fills itself with the host view and keeps a resize grip above it in each bottom corner. The
 * grips' signals are passed on as its own; it doesn't resize itself in answer to them. Each resize
 * lays the host view out again and then puts the grips back in place and on top.
 */
#include "ResizeContainerViewController.h"

#include "AppSettings.h"
#include "ResizeHandleNSView.h"

#include <QResizeEvent>

ResizeContainerViewController::ResizeContainerViewController(QWidget *hostView,
                                                             AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_hostView(hostView)
{
    // The stored sizes may have fractions and are rounded to whole pixels, so 420.6 becomes 421.
    const QSize stored(qRound(settings.popoverWidth()), qRound(settings.popoverHeight()));
    m_preferredContentSize = stored;
    resize(stored);
    m_hostView->setParent(this);
    // Set by hand, because Qt holds back the resize event of a widget that isn't shown yet.
    m_hostView->setGeometry(rect());
    m_bottomRight = makeHandle(ResizeCorner::bottomRight, settings);
    m_bottomLeft = makeHandle(ResizeCorner::bottomLeft, settings);
    // Only now do both grips exist, and placeHandles() uses them without a check.
    placeHandles();
}

ResizeHandleNSView *ResizeContainerViewController::makeHandle(ResizeCorner corner,
                                                              AppSettings &settings)
{
    auto *handle = new ResizeHandleNSView(corner, settings, this);
    connect(handle, &ResizeHandleNSView::dragStarted, this,
            &ResizeContainerViewController::resizeDragStarted);
    connect(handle, &ResizeHandleNSView::resizeRequested, this,
            &ResizeContainerViewController::resizeRequested);
    connect(handle, &ResizeHandleNSView::dragEnded, this,
            &ResizeContainerViewController::resizeDragEnded);
    handle->raise();
    return handle;
}

ResizeHandleNSView *ResizeContainerViewController::handle(ResizeCorner corner) const
{
    return corner == ResizeCorner::bottomLeft ? m_bottomLeft : m_bottomRight;
}

void ResizeContainerViewController::setHandlesHidden(bool hidden)
{
    m_bottomLeft->setHidden(hidden);
    m_bottomRight->setHidden(hidden);
}

// Changes only the size hint and tells the surrounding layout about it; this widget's own size
// stays until something resizes it. An equal size returns early and causes no new layout.
void ResizeContainerViewController::setPreferredContentSize(const QSize &size)
{
    if (size == m_preferredContentSize)
        return;
    m_preferredContentSize = size;
    updateGeometry();
}

void ResizeContainerViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pointer turns null if the host view is destroyed elsewhere; the grips are still placed.
    if (m_hostView)
        m_hostView->setGeometry(rect());
    placeHandles();
}

// In a container 400 wide, the left grip starts at 4 and the right one at 396 less its own side.
// Raising them keeps the host view from covering them and taking their mouse events.
void ResizeContainerViewController::placeHandles()
{
    const int top = height() - kGripInset - ResizeHandleNSView::kSide;
    m_bottomLeft->move(kGripInset, top);
    m_bottomRight->move(width() - kGripInset - ResizeHandleNSView::kSide, top);
    m_bottomLeft->raise();
    m_bottomRight->raise();
}
