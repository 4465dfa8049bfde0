/*
 * Mounting and unmounting change an in-memory list first and post the workspace notice afterwards,
 * so a listener that lists the volumes again sees the new state. An eject is recorded at once and
 * finishes through unmount() in a later main queue block.
 */
#include "testing/FakeVolumes.h"

#include "core/FileURL.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"

namespace platform {

void FakeVolumes::mount(const Volume &volume)
{
    m_volumes.append(volume);
    NotificationCenter::workspaceCenter().post(Volumes::didMountNotification, volume.url);
}

void FakeVolumes::unmount(const QUrl &url)
{
    m_volumes.removeIf([&](const Volume &volume) { return volume.url == url; });
    NotificationCenter::workspaceCenter().post(Volumes::didUnmountNotification, url);
}

Result<QList<Volume>> FakeVolumes::mountedVolumes()
{
    ++m_listingCount;
    if (m_listingError)
        return fail(*m_listingError);
    return m_volumes;
}

void FakeVolumes::unmountAndEject(const QUrl &volume, std::function<void(Status)> completion)
{
    m_ejected.append(volume);
    // The error is copied now, so changing it before the queued block runs does not affect this
    // eject.
    const std::optional<QString> error = m_ejectError;
    std::weak_ptr<FakeVolumes *> self = m_self;
    // The block holds the fake only weakly: once the fake is gone it returns without calling the
    // completion.
    MainQueue::async([self, volume, error, completion = std::move(completion)] {
        const auto fake = self.lock();
        if (!fake)
            return;
        if (error) {
            completion(fail(*error));
            return;
        }
        (*fake)->unmount(volume);
        completion(Status::success());
    });
}

Volume FakeVolumes::volume(const QString &mountPoint, std::optional<QString> name, bool removable,
                           bool internal, bool local)
{
    Volume volume;
    volume.url = FileURL::folderURL(mountPoint);
    volume.name = std::move(name);
    volume.isRemovable = removable;
    volume.isInternal = internal;
    volume.isBrowsable = true;
    volume.isLocal = local;
    return volume;
}

} // namespace platform
