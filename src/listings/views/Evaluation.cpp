/*
 * Folds repeated change notices into one deferred run of the callback: invalidate marks the
 * change, schedule queues a single turn, and flush runs the callback.
 */
#include "views/Evaluation.h"

#include "core/MainQueue.h"

Evaluation::Evaluation(QWidget *view, std::function<void()> evaluate)
    : m_view(view)
    , m_evaluate(std::move(evaluate))
    , m_self(std::make_shared<Evaluation *>(this))
{}

Evaluation::~Evaluation() = default;

void Evaluation::invalidate()
{
    m_pending = true;
    if (m_view && m_view->isVisible())
        schedule();
}

void Evaluation::flush()
{
    if (!m_pending || !m_view || !m_view->isVisible())
        return;
    // Cleared before the callback runs, so a change reported from inside it stays pending for
    // another turn.
    m_pending = false;
    ++m_count;
    m_evaluate();
}

void Evaluation::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    platform::MainQueue::async([weak = std::weak_ptr<Evaluation *>(m_self)] {
        const auto self = weak.lock();
        if (!self)
            return;
        (*self)->m_scheduled = false;
        (*self)->flush();
    });
}
