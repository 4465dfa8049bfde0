#include "DirectoryWatcher.h"

#include "FolderDidChange.h"
#include "core/FileURL.h"
#include "core/MainQueue.h"
#include "core/SharedInstance.h"
#include "files/FolderEventSource.h"

#include <QPointer>

DirectoryWatcher::DirectoryWatcher(QObject *parent)
    : QObject(parent)
{
    // The observer is skipped once this watcher is gone (the context holds it
    // weakly), and its token removes it when the watcher is destroyed.
    m_manualRefreshToken = platform::NotificationCenter::defaultCenter().addObserver(
            quaddleFolderDidChange(),
            [this](const platform::Notification &notification) {
                if (notification.object.typeId() != QMetaType::QUrl)
                    return;
                // The bump runs in a task of its own, never inside the posting
                // call, and compares with the folder watched when it runs.
                const QUrl folder = notification.object.toUrl();
                platform::MainQueue::async([self = QPointer(this), folder] {
                    if (self)
                        self->manualRefresh(folder);
                });
            },
            this);
}

DirectoryWatcher::~DirectoryWatcher()
{
    // Every watch stored in m_watch belongs to the source opened on it, and
    // that source's cancellation handler closes it even when this watcher is
    // gone by then.
    if (m_source)
        m_source->cancel();
}

DirectoryWatcher &DirectoryWatcher::shared()
{
    return platform::SharedInstance<DirectoryWatcher>::get([] { return new DirectoryWatcher; });
}

void DirectoryWatcher::watch(const QUrl &url)
{
    if (m_watchedURL && *m_watchedURL == url)
        return;
    stop();
    m_watchedURL = url;

    const int watch = platform::FolderEventSource::open(url.toLocalFile());
    if (watch < 0)
        return;
    m_watch = watch;

    auto source = std::make_unique<platform::FolderEventSource>(watch);
    const QPointer self(this);
    source->setEventHandler([self] {
        if (self)
            self->folderChanged();
    });
    source->setCancelHandler([self, watch] {
        // A later watch() may already have stored the next folder's watch;
        // only this source's own is given up.
        platform::FolderEventSource::close(watch);
        if (self && self->m_watch == watch)
            self->m_watch = -1;
    });
    source->resume();
    m_source = std::move(source);
}

void DirectoryWatcher::stop()
{
    // m_watch is left to the cancellation handler, and a coalescing window that
    // is running still ends on schedule.
    if (m_source)
        m_source->cancel();
    m_source.reset();
    m_watchedURL.reset();
}

void DirectoryWatcher::bump()
{
    ++m_tick;
    Q_EMIT tickChanged(m_tick);
}

void DirectoryWatcher::folderChanged()
{
    if (m_coalesceWindowOpen) {
        m_moreEventsDuringWindow = true;
        return;
    }
    bump();
    m_coalesceWindowOpen = true;
    platform::MainQueue::asyncAfter(coalesceWindow, [self = QPointer(this)] {
        if (self)
            self->endCoalesceWindow();
    });
}

void DirectoryWatcher::endCoalesceWindow()
{
    if (m_moreEventsDuringWindow) {
        m_moreEventsDuringWindow = false;
        bump();
    }
    m_coalesceWindowOpen = false;
}

void DirectoryWatcher::manualRefresh(const QUrl &folder)
{
    if (m_watchedURL
        && platform::FileURL::standardized(folder)
                   == platform::FileURL::standardized(*m_watchedURL))
        bump();
}
