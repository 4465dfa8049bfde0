#pragma once

#include "core/BackgroundWork.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

/// File thumbnails by URL and size in points. The thumbnails received are
/// kept up to a budget of bytes, the least recently used given up first (an
/// answer from the cache counts as a use); one given up is simply made again
/// when asked for. A thumbnail already being made is never asked for a
/// second time: every caller waiting for it gets it when it arrives. Main
/// thread only.
///
/// Listings ask for the cells they show and cancel what scrolls away:
///
///     // In a recycled cell; assigning a new request cancels the old one.
///     m_thumbnail = ThumbnailCache::shared().load(url, 64, devicePixelRatioF(), this,
///                                                 [this](const QImage &image) { show(image); });
///
/// At most maximumDecodes thumbnails are made at a time. The others wait in
/// a queue that starts visible requests before background ones and, among
/// them, the most recently requested first, so that after a fast scroll the
/// cells now on screen are served before those that passed by. A request
/// whose every caller cancelled (or whose callers' owners are gone) is taken
/// off the queue without being decoded, or stopped when it is under way.
class ThumbnailCache
{
    struct State;

public:
    static constexpr int maximumDecodes = 4;
    /// What the kept thumbnails may take, in bytes of pixels: at least 4,096
    /// thumbnails of 64 points on a screen of scale 2 (64 KiB each at most).
    static constexpr qint64 defaultByteBudget = qint64(256) * 1024 * 1024;
    /// Used when there is no screen to ask.
    static constexpr qreal fallbackScale = 2.0;

    enum class Priority {
        /// Ahead of need, for an item not on screen yet.
        background,
        /// For an item on screen now.
        visible,
    };

    /// One caller's wait for a thumbnail. Its completion runs at most once,
    /// and never after cancel(). Destroying the handle or assigning another
    /// to it cancels the wait, so a cell that is reused for another item can
    /// never be handed the former item's thumbnail.
    class Request
    {
    public:
        Request() = default;
        ~Request();
        Request(Request &&other) noexcept;
        Request &operator=(Request &&other) noexcept;
        Request(const Request &) = delete;
        Request &operator=(const Request &) = delete;

        /// Withdraws this caller; the thumbnail is still made while others
        /// wait for it.
        void cancel();
        /// Whether the completion is still to come.
        bool isPending() const;

    private:
        friend class ThumbnailCache;
        Request(std::weak_ptr<State> state, quint64 waiter);

        std::weak_ptr<State> m_state;
        quint64 m_waiter{ 0 };
    };

    using Completion = std::function<void(const QImage &)>;

    explicit ThumbnailCache(qint64 byteBudget = defaultByteBudget);
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache &) = delete;
    ThumbnailCache &operator=(const ThumbnailCache &) = delete;

    static ThumbnailCache &shared();

    /// The URL's absolute string, "|", and the size truncated toward zero,
    /// for example "file:///home/me/a.png|64".
    static QString key(const QUrl &url, qreal size);

    /// The main screen's device pixel ratio, or fallbackScale without one.
    static qreal defaultScale();

    /// The thumbnail when it has arrived and is still kept; never starts a
    /// request.
    std::optional<QImage> cached(const QUrl &url, qreal size) const;
    std::optional<QImage> cached(const QUrl &url, qreal size, qreal scale) const;

    /// Calls the completion at once with a cached thumbnail. Otherwise the
    /// completion runs on the main queue when the thumbnail arrives, and not
    /// at all when none could be made (a later load() tries again). This
    /// form waits at the main screen's scale and cannot be withdrawn.
    void load(const QUrl &url, qreal size, Completion completion);

    /// The same at the given device scale; the completion runs only while
    /// the owner lives, and only until the returned request is cancelled or
    /// destroyed. A cached thumbnail answers before this returns, with an
    /// empty request.
    [[nodiscard]] Request load(const QUrl &url, qreal size, qreal scale, platform::TaskOwner owner,
                               Completion completion, Priority priority = Priority::visible);

    /// Requests queued or being made (not the cached ones).
    int pendingCount() const;

    /// What the kept thumbnails take, in bytes; at most the budget, unless a
    /// single thumbnail is larger than the whole budget.
    qint64 cachedBytes() const;
    qint64 byteBudget() const;
    /// The keys of the kept thumbnails, the most recently used first, so the
    /// last is given up next. Looking does not count as a use.
    QStringList keptKeys() const;

private:
    std::shared_ptr<State> m_state;
};
