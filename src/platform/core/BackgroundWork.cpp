#include "core/BackgroundWork.h"

#include <QThreadPool>

namespace platform {

QThreadPool &BackgroundWork::pool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        // Workers that sit idle for a while go, so a tray application at rest
        // keeps no threads it does not use.
        created->setExpiryTimeout(30'000);
        return created;
    }();
    return *pool;
}

void BackgroundWork::start(std::function<void()> task, const CancellationToken &token, int priority)
{
    Q_ASSERT(MainQueue::isMainThread());
    pool().start(
            [task = std::move(task), token] {
                if (!token.isCancelled())
                    task();
            },
            priority);
}

CancellationToken BackgroundWork::run(TaskOwner owner,
                                      std::function<void(const CancellationToken &)> work,
                                      std::function<void()> completion, int priority)
{
    return run<bool>(
            std::move(owner),
            [work = std::move(work)](const CancellationToken &token) {
                work(token);
                return true;
            },
            [completion = std::move(completion)](bool) {
                if (completion)
                    completion();
            },
            priority);
}

bool BackgroundWork::waitForDone(int timeoutMs)
{
    return pool().waitForDone(timeoutMs);
}

} // namespace platform
