#include "core/MainQueue.h"

#include "core/MainThread.h"
#include "core/ScopedOverride.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

class EventLoopScheduler final : public MainQueueScheduler
{
public:
    void schedule(Duration delay, std::function<void()> block) override
    {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(block));
    }

    Duration now() const override { return Duration(m_elapsed.elapsed()); }

    QDateTime currentDate() const override { return QDateTime::currentDateTimeUtc(); }

private:
    QElapsedTimer m_elapsed = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
};

EventLoopScheduler &eventLoopScheduler()
{
    static EventLoopScheduler scheduler;
    return scheduler;
}

} // namespace

bool MainQueue::isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MainQueue::async(std::function<void()> block)
{
    if (!isMainThread()) {
        // Hop to the main thread first; there the block joins the queue like
        // any other, so a manual clock in tests orders it with the rest.
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [block = std::move(block)]() mutable { MainQueue::async(std::move(block)); },
                Qt::QueuedConnection);
        return;
    }
    scheduler()->schedule(Duration::zero(), std::move(block));
}

void MainQueue::async(const WorkItemRef &item)
{
    async([item] { item->perform(); });
}

void MainQueue::asyncAfter(Duration delay, std::function<void()> block)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    scheduler()->schedule(std::max(delay, Duration::zero()), std::move(block));
}

void MainQueue::asyncAfter(Duration delay, const WorkItemRef &item)
{
    asyncAfter(delay, [item] { item->perform(); });
}

Duration MainQueue::now()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    return scheduler()->now();
}

QDateTime MainQueue::currentDate()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    return scheduler()->currentDate();
}

MainQueueScheduler *MainQueue::scheduler()
{
    auto *stand = OverrideSlot<MainQueueScheduler>::current();
    return stand ? stand : &eventLoopScheduler();
}

} // namespace platform
