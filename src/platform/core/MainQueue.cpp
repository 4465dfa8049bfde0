#include "core/MainQueue.h"

#include "core/MainThread.h"
#include "core/ScopedOverride.h"
#include "core/ThreadHandOver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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

// A block on its way from another thread to the main thread.
class BlockEvent final : public QEvent
{
public:
    explicit BlockEvent(std::function<void()> block)
        : QEvent(type())
        , m_block(std::move(block))
    {}
    // An event still waiting when the application goes is deleted without
    // being delivered; the block it holds was handed over all the same.
    ~BlockEvent() override { ThreadHandOver::acquire(this); }

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    std::function<void()> takeBlock() { return std::move(m_block); }

private:
    std::function<void()> m_block;
};

// Where blocks from other threads arrive: an object of the main thread, so
// that the event loop hands them over in the order they were posted. The
// event is what the hand-over is announced on: the receiver gets its address
// without reading anything the sender wrote.
class BlockReceiver final : public QObject
{
public:
    static BlockReceiver *shared(QCoreApplication *app)
    {
        static BlockReceiver *receiver = [app] {
            auto *created = new BlockReceiver;
            created->moveToThread(app->thread());
            return created;
        }();
        return receiver;
    }

    void post(std::function<void()> block)
    {
        auto *event = new BlockEvent(std::move(block));
        ThreadHandOver::release(event);
        QCoreApplication::postEvent(this, event);
    }

protected:
    bool event(QEvent *event) override
    {
        // Before anything of the event is read, even its type: a hand-over
        // the sender never announced on it is no hand-over.
        ThreadHandOver::acquire(event);
        if (event->type() != BlockEvent::type())
            return QObject::event(event);
        MainQueue::async(static_cast<BlockEvent *>(event)->takeBlock());
        return true;
    }
};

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
        // Without an application there is no main thread to run it.
        if (auto *app = QCoreApplication::instance())
            BlockReceiver::shared(app)->post(std::move(block));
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
