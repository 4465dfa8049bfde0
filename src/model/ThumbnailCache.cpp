#include "ThumbnailCache.h"

#include "images/ThumbnailGenerator.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

/// Used when there is no screen to ask.
constexpr qreal fallbackScale = 2.0;

} // namespace

ThumbnailCache::ThumbnailCache()
    : m_self(std::make_shared<ThumbnailCache *>(this))
{}

ThumbnailCache::~ThumbnailCache() = default;

ThumbnailCache &ThumbnailCache::shared()
{
    static auto *cache = new ThumbnailCache;
    return *cache;
}

QString ThumbnailCache::key(const QUrl &url, qreal size)
{
    const auto points = std::isfinite(size) ? static_cast<qint64>(std::trunc(size)) : 0;
    return QString::fromUtf8(url.toEncoded()) + QLatin1Char('|') + QString::number(points);
}

std::optional<QImage> ThumbnailCache::cached(const QUrl &url, qreal size) const
{
    const auto found = m_cache.constFind(key(url, size));
    if (found == m_cache.constEnd())
        return std::nullopt;
    return *found;
}

void ThumbnailCache::load(const QUrl &url, qreal size,
                          std::function<void(const QImage &)> completion)
{
    const auto thumbnailKey = key(url, size);
    if (const auto found = m_cache.constFind(thumbnailKey); found != m_cache.constEnd()) {
        completion(*found);
        return;
    }
    if (m_inflight.contains(thumbnailKey))
        return;
    m_inflight.insert(thumbnailKey);

    const auto *screen = QGuiApplication::primaryScreen();
    platform::ThumbnailRequest request;
    request.url = url;
    request.size = QSizeF(size, size);
    request.scale = screen ? screen->devicePixelRatio() : fallbackScale;
    request.representationTypes = platform::ThumbnailRequest::LowQualityThumbnail
                                  | platform::ThumbnailRequest::Thumbnail;

    std::weak_ptr<ThumbnailCache *> weakSelf = m_self;
    platform::ThumbnailGenerator::shared().generateBestRepresentation(
            request, [weakSelf, thumbnailKey,
                      completion = std::move(completion)](const std::optional<QImage> &image) {
                const auto self = weakSelf.lock();
                if (!self)
                    return;
                auto &cache = **self;
                cache.m_inflight.remove(thumbnailKey);
                if (!image)
                    return;
                cache.m_cache.insert(thumbnailKey, *image);
                completion(*image);
            });
}
