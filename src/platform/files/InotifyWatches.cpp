#include "files/InotifyWatches.h"

#include "core/MainThread.h"
#include "files/InotifyEvents.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <sys/inotify.h>

namespace platform {

InotifyWatches &InotifyWatches::shared()
{
    // Never destroyed: closing an instance that holds watches waits for the
    // kernel to retire them, and watchers still end their subscriptions while
    // the process winds down.
    static InotifyWatches *const instance = new InotifyWatches;
    return *instance;
}

bool InotifyWatches::start()
{
    if (m_descriptor >= 0)
        return true;
    m_descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_descriptor < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
    return true;
}

int InotifyWatches::subscribe(const QString &path, uint32_t mask, Accept accept)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (path.isEmpty() || !start())
        return -1;
    // For a folder watched already the kernel hands back the same watch
    // descriptor, at no cost.
    const int watch = ::inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), mask);
    if (watch < 0)
        return -1;
    Watch &kernelWatch = m_watches[watch];
    ++kernelWatch.subscriptions;
    kernelWatch.accept = accept;
    const int handle = m_nextHandle++;
    m_subscriptions.emplace(handle, Subscription{ watch, nullptr });
    return handle;
}

void InotifyWatches::unsubscribe(int handle)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    const auto found = m_subscriptions.find(handle);
    if (found == m_subscriptions.end())
        return;
    const int watch = found->second.watch;
    m_subscriptions.erase(found);
    if (watch < 0)
        return;
    const auto kernelWatch = m_watches.find(watch);
    if (kernelWatch == m_watches.end() || --kernelWatch->second.subscriptions > 0)
        return;
    m_watches.erase(kernelWatch);
    // Removing a watch is quick, unlike closing an instance; the kernel
    // answers with IN_IGNORED for a descriptor nobody holds any more.
    ::inotify_rm_watch(m_descriptor, watch);
}

void InotifyWatches::setListener(int handle, std::function<void()> listener)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (const auto found = m_subscriptions.find(handle); found != m_subscriptions.end())
        found->second.listener = std::move(listener);
}

void InotifyWatches::forgetWatch(int watch)
{
    if (m_watches.erase(watch) == 0)
        return;
    // The kernel may hand the number out again for another folder.
    for (auto &[handle, subscription] : m_subscriptions)
        if (subscription.watch == watch)
            subscription.watch = -1;
}

void InotifyWatches::readEvents()
{
    bool overflowed = false;
    std::unordered_set<int> changed;
    std::vector<int> dropped;
    drainInotifyEvents(m_descriptor, [&](const inotify_event &event, const char *) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Anything may have been lost, on any folder.
            overflowed = true;
            return;
        }
        const auto kernelWatch = m_watches.find(event.wd);
        if (kernelWatch == m_watches.end())
            return;
        if (kernelWatch->second.accept && kernelWatch->second.accept(event))
            changed.insert(event.wd);
        if (event.mask & IN_IGNORED)
            dropped.push_back(event.wd);
    });

    std::vector<int> toTell;
    for (const auto &[handle, subscription] : m_subscriptions)
        if (subscription.listener && subscription.watch >= 0
            && (overflowed || changed.contains(subscription.watch)))
            toTell.push_back(handle);
    for (const int watch : dropped)
        forgetWatch(watch);
    std::sort(toTell.begin(), toTell.end());

    // A listener may end or add subscriptions: each is looked up again, and
    // runs from a copy so that replacing it does not destroy the running one.
    for (const int handle : toTell) {
        const auto found = m_subscriptions.find(handle);
        if (found == m_subscriptions.end() || !found->second.listener)
            continue;
        const auto listener = found->second.listener;
        listener();
    }
}

} // namespace platform
