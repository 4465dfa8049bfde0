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
    // Each source's watch is closed by its cancellation handler, even when
    // this watcher is gone by then.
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

    auto source = std::make_unique<platform::FolderEventSource>(watch);
    const QPointer self(this);
    source->setEventHandler([self] {
        if (self)
            self->folderChanged();
    });
    source->setCancelHandler([watch] { platform::FolderEventSource::close(watch); });
    source->resume();
    m_source = std::move(source);
}

void DirectoryWatcher::stop()
{
    // The watch is left to the cancellation handler, and a coalescing window
    // that is running still ends on schedule.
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
