/*
 * Collapses repeated invalidate() calls into one queued flush(). One flag records a waiting
 * change, the other a queued turn. If the view is hidden when the turn comes, the change stays
 * waiting and the Show event flushes it.
 */
#include "ViewRefresh.h"

#include "core/MainQueue.h"

#include <QEvent>

ViewRefresh::ViewRefresh(QWidget *view, std::function<void()> evaluate)
    : QObject(view)
    , m_view(view)
    , m_evaluate(std::move(evaluate))
    , m_self(std::make_shared<ViewRefresh *>(this))
{
    view->installEventFilter(this);
}

ViewRefresh::~ViewRefresh() = default;

void ViewRefresh::invalidate()
{
    m_pending = true;
    if (m_view && m_view->isVisible())
        schedule();
}

void ViewRefresh::flush()
{
    if (!m_pending || !m_view || !m_view->isVisible())
        return;
    // Cleared before evaluating, so that an invalidate() made from within the evaluation is kept
    // for another turn.
    m_pending = false;
    ++m_count;
    m_evaluate();
}

void ViewRefresh::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    platform::MainQueue::async([weak = std::weak_ptr<ViewRefresh *>(m_self)] {
        const auto self = weak.lock();
        if (!self)
            return;
        (*self)->m_scheduled = false;
        (*self)->flush();
    });
}

bool ViewRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        flush();
    return QObject::eventFilter(watched, event);
}
