/*
 * Wraps a block with a cancel flag that perform() reads once before the call, so a cancel during
 * the run does not stop it.
 */
#include "core/WorkItem.h"

namespace platform {

WorkItem::WorkItem(std::function<void()> block)
    : m_block(std::move(block))
{}

std::shared_ptr<WorkItem> WorkItem::make(std::function<void()> block)
{
    return std::make_shared<WorkItem>(std::move(block));
}

void WorkItem::cancel()
{
    m_cancelled = true;
}

bool WorkItem::isCancelled() const
{
    return m_cancelled;
}

void WorkItem::perform()
{
    if (!m_cancelled && m_block)
        m_block();
}

} // namespace platform
