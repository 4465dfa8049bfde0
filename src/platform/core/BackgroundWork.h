#pragma once

#include "core/MainQueue.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QThreadPool;

namespace platform {

/// Shared between a background task and whoever started it: the work polls
/// it between steps, the starter sets it when the answer is no longer wanted.
class CancellationToken
{
public:
    CancellationToken()
        : m_flag(std::make_shared<std::atomic<bool>>(false))
    {}
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

/// Whose answer a task is: the completion runs only while the owner lives.
/// A QObject (views, stores) or any object held by a shared pointer.
class TaskOwner
{
public:
    TaskOwner(const QObject *object)
        : m_object(object)
        , m_isObject(true)
    {}
    TaskOwner(std::weak_ptr<const void> object)
        : m_shared(std::move(object))
    {}

    /// Main thread only, for QObject owners.
    bool isAlive() const { return m_isObject ? !m_object.isNull() : !m_shared.expired(); }

private:
    QPointer<const QObject> m_object;
    std::weak_ptr<const void> m_shared;
    bool m_isObject{ false };
};

/// The one way the system's own code does work off the main thread: a task
/// on a shared thread pool with a cancellation token, whose result reaches
/// the main queue and is handed to the completion only when the task was not
/// cancelled and its owner still lives. A task cancelled before a worker
/// takes it never runs.
class BackgroundWork
{
public:
    /// Higher runs first among tasks waiting for a worker.
    enum Priority : int { low = 0, normal = 1, high = 2 };

    /// Starts the work; main thread only. The completion gets the work's
    /// result on a later turn of the main queue.
    template<typename T>
    static CancellationToken run(TaskOwner owner, std::function<T(const CancellationToken &)> work,
                                 std::function<void(T)> completion, int priority = normal)
    {
        CancellationToken token;
        start(
                [token, owner = std::move(owner), work = std::move(work),
                 completion = std::move(completion)]() {
                    auto result = std::make_shared<T>(work(token));
                    if (token.isCancelled())
                        return;
                    MainQueue::async([token, owner, completion, result] {
                        if (!token.isCancelled() && owner.isAlive())
                            completion(std::move(*result));
                    });
                },
                token, priority);
        return token;
    }

    /// The same for work without a result.
    static CancellationToken run(TaskOwner owner,
                                 std::function<void(const CancellationToken &)> work,
                                 std::function<void()> completion = {}, int priority = normal);

    /// Blocks until every started task has finished, or the time passes.
    /// For tests and shut-down.
    static bool waitForDone(int timeoutMs = -1);

    /// The workers' pool: as many threads as the machine has cores.
    static QThreadPool &pool();

    /// Calls body(0) to body(count - 1) on up to `threads` threads at once,
    /// the calling thread among them, and returns when every call has
    /// returned: a synchronous loop spread over the pool, for work the caller
    /// waits on. The calls run concurrently and in no set order, each index
    /// exactly once. Only idle workers join, and the calling thread takes
    /// indexes too, so the loop finishes even when the pool is busy with
    /// other tasks (it then runs on the calling thread alone). Nothing of the
    /// loop outlives the call. Any thread.
    static void parallelFor(qsizetype count, int threads,
                            const std::function<void(qsizetype index)> &body);

private:
    static void start(std::function<void()> task, const CancellationToken &token, int priority);
};

} // namespace platform
