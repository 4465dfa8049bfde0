#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

/// A block of work that can be cancelled before it runs. Scheduling keeps a
/// shared reference, so the owner may drop its own at any time.
class WorkItem
{
public:
    explicit WorkItem(std::function<void()> block);

    static std::shared_ptr<WorkItem> make(std::function<void()> block);

    /// Marks the item cancelled; a later perform() does nothing.
    void cancel();
    bool isCancelled() const;

    /// Runs the block unless the item was cancelled.
    void perform();

private:
    std::function<void()> m_block;
    std::atomic<bool> m_cancelled{ false };
};

using WorkItemRef = std::shared_ptr<WorkItem>;

} // namespace platform
