#include "core/BackgroundWork.h"

#include "core/MainThread.h"
#include "core/ThreadHandOver.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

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

namespace {

// A task on its way to a worker, which the pool deletes once it has run.
class Task : public QRunnable
{
public:
    Task(std::function<void()> task, CancellationToken token)
        : m_task(std::move(task))
        , m_token(std::move(token))
    {
        ThreadHandOver::release(this);
    }

    void run() override
    {
        ThreadHandOver::acquire(this);
        if (!m_token.isCancelled())
            m_task();
    }

private:
    std::function<void()> m_task;
    CancellationToken m_token;
};

} // namespace

void BackgroundWork::start(std::function<void()> task, const CancellationToken &token, int priority)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    pool().start(new Task(std::move(task), token), priority);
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

namespace {

// What the threads of one parallel loop share. Workers hold it by a shared
// pointer, because one may start only after the loop has ended; such a
// worker finds no index left and never touches the body.
struct ParallelLoop
{
    qsizetype count{ 0 };
    const std::function<void(qsizetype)> *body{ nullptr };
    std::atomic<qsizetype> next{ 0 };
    std::atomic<qsizetype> finished{ 0 };
    std::mutex mutex;
    std::condition_variable allFinished;

    void work()
    {
        for (;;) {
            // Acquires what the caller set up before it released the first index.
            const auto index = next.fetch_add(1, std::memory_order_acquire);
            if (index >= count)
                return;
            (*body)(index);
            // The last one to finish wakes the caller, under the lock so that
            // the wake cannot fall between its test and its wait.
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard lock(mutex);
                allFinished.notify_all();
            }
        }
    }
};

// One worker's part of a loop.
class LoopWorker : public QRunnable
{
public:
    explicit LoopWorker(std::shared_ptr<ParallelLoop> loop)
        : m_loop(std::move(loop))
    {
        ThreadHandOver::release(this);
    }

    void run() override
    {
        ThreadHandOver::acquire(this);
        m_loop->work();
    }

private:
    std::shared_ptr<ParallelLoop> m_loop;
};

} // namespace

void BackgroundWork::parallelFor(qsizetype count, int threads,
                                 const std::function<void(qsizetype index)> &body)
{
    if (count <= 0)
        return;
    const auto helpers = std::min<qsizetype>(std::max(threads, 1) - 1, count - 1);
    if (helpers <= 0) {
        for (qsizetype index = 0; index < count; ++index)
            body(index);
        return;
    }

    auto loop = std::make_shared<ParallelLoop>();
    loop->count = count;
    loop->body = &body;
    loop->next.store(0, std::memory_order_release);
    for (qsizetype i = 0; i < helpers; ++i) {
        // The pool deletes a worker it took once it has run.
        auto *worker = new LoopWorker(loop);
        if (!pool().tryStart(worker)) {
            delete worker;
            break;
        }
    }
    loop->work();
    std::unique_lock lock(loop->mutex);
    loop->allFinished.wait(
            lock, [&] { return loop->finished.load(std::memory_order_acquire) == loop->count; });
}

bool BackgroundWork::waitForDone(int timeoutMs)
{
    return pool().waitForDone(timeoutMs);
}

} // namespace platform
