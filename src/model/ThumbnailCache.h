#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

/// File thumbnails by URL and size in points. Every thumbnail received is
/// kept for the rest of the run, and a thumbnail already being made is never
/// asked for a second time. Main thread only.
class ThumbnailCache
{
public:
    ThumbnailCache();
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache &) = delete;
    ThumbnailCache &operator=(const ThumbnailCache &) = delete;

    static ThumbnailCache &shared();

    /// The URL's absolute string, "|", and the size truncated toward zero,
    /// for example "file:///home/me/a.png|64".
    static QString key(const QUrl &url, qreal size);

    /// The thumbnail when it has arrived; never starts a request.
    std::optional<QImage> cached(const QUrl &url, qreal size) const;

    /// Calls the completion at once with a cached thumbnail. Otherwise starts
    /// making one unless that is already under way, in which case this call's
    /// completion is never called; the first caller's completion runs on the
    /// main queue when the thumbnail arrives, and not at all when none could
    /// be made (a later load() tries again).
    void load(const QUrl &url, qreal size, std::function<void(const QImage &)> completion);

private:
    QHash<QString, QImage> m_cache;
    QSet<QString> m_inflight;
    /// Answers that arrive after the cache is gone find this expired.
    std::shared_ptr<ThumbnailCache *> m_self;
};
