#pragma once

#include "core/ScopedOverride.h"
#include "files/Volumes.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

namespace platform {

/// Test double: while it lives, Volumes answers with a list the test sets,
/// mounting and unmounting post the notices a real mount table change
/// would, and ejects are recorded and answered on the next turn of the main
/// queue (successful ones also unmount the volume).
class FakeVolumes final : public Volumes::Override
{
public:
    FakeVolumes() = default;
    explicit FakeVolumes(QList<Volume> volumes)
        : m_volumes(std::move(volumes))
    {}

    void setVolumes(QList<Volume> volumes) { m_volumes = std::move(volumes); }
    const QList<Volume> &volumes() const { return m_volumes; }
    /// While set, listing the volumes fails with this text.
    void setListingError(std::optional<QString> error) { m_listingError = std::move(error); }
    /// While set, ejecting fails with this text and leaves the volume.
    void setEjectError(std::optional<QString> error) { m_ejectError = std::move(error); }

    /// Adds the volume and posts the mount notice.
    void mount(const Volume &volume);
    /// Removes the volume at the URL and posts the unmount notice.
    void unmount(const QUrl &url);

    /// How often the list was read.
    int listingCount() const { return m_listingCount; }
    const QList<QUrl> &ejected() const { return m_ejected; }

    Result<QList<Volume>> mountedVolumes() override;
    void unmountAndEject(const QUrl &volume, std::function<void(Status)> completion) override;

    /// A local, fixed, internal disk (or the given kind) mounted at the path.
    static Volume volume(const QString &mountPoint, std::optional<QString> name = {},
                         bool removable = false, bool internal = true, bool local = true);

private:
    QList<Volume> m_volumes;
    std::optional<QString> m_listingError;
    std::optional<QString> m_ejectError;
    int m_listingCount{ 0 };
    QList<QUrl> m_ejected;
    /// Answers still queued when the fake goes find this expired.
    std::shared_ptr<FakeVolumes *> m_self{ std::make_shared<FakeVolumes *>(this) };
    ScopedOverride<Volumes::Override> m_override{ this };
};

} // namespace platform
