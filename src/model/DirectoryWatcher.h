#pragma once

#include "core/NotificationCenter.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {
class FolderEventSource;
}

/// Keeps a change counter for one folder at a time. Listing views read
/// tick() whenever they evaluate, so every bump reloads them. Kernel events
/// on the folder are coalesced (the first event of a burst bumps at once, any
/// further events within 30 ms bump once more at the end of the window);
/// "com.quaddle.folderDidChange" for the watched folder bumps in a task of
/// its own, outside the window.
class DirectoryWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds coalesceWindow{ 30 };

    explicit DirectoryWatcher(QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    /// The main browser's watcher.
    static DirectoryWatcher &shared();

    qint64 tick() const { return m_tick; }
    std::optional<QUrl> watchedURL() const { return m_watchedURL; }

    /// Watches the folder instead of the current one; nothing happens for the
    /// folder already watched (exact URL equality). A folder that cannot be
    /// opened stays named and is then bumped by the notification only.
    void watch(const QUrl &url);
    /// Stops watching; the counter keeps its value.
    void stop();

Q_SIGNALS:
    void tickChanged(qint64 tick);

private:
    void bump();
    void folderChanged();
    void endCoalesceWindow();
    void manualRefresh(const QUrl &folder);

    qint64 m_tick{ 0 };
    std::unique_ptr<platform::FolderEventSource> m_source;
    std::optional<QUrl> m_watchedURL;
    bool m_coalesceWindowOpen{ false };
    bool m_moreEventsDuringWindow{ false };
    platform::ObserverToken m_manualRefreshToken;
};
