#include "images/ThumbnailGenerator.h"

#include "core/BaseDirectories.h"
#include "core/FileURL.h"
#include "core/ScopedOverride.h"
#include "desktop/Workspace.h"
#include "files/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>

#include <array>
#include <cmath>
#include <utility>

namespace platform {

namespace {

/// The freedesktop cache's folders and the longest side of their images.
struct CacheFlavour
{
    const char *folder;
    int size;
};
constexpr std::array<CacheFlavour, 4> cacheFlavours{
    { { "normal", 128 }, { "large", 256 }, { "x-large", 512 }, { "xx-large", 1024 } }
};

QImage fittedInto(QImage image, const QSize &box)
{
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

/// The file when it is a regular one, opened without waiting on a pipe.
std::optional<RegularFile::Opened> openRegularFile(const QString &path)
{
    auto opened = RegularFile::open(path);
    if (!opened || !*opened)
        return std::nullopt;
    return std::move(**opened);
}

/// A cached thumbnail is fresh when it names the file's URI and records the
/// file's current modification time.
std::optional<QImage> freshCachedThumbnail(const QString &thumbnailPath, const QUrl &url,
                                           qint64 modified, const QSize &box)
{
    const auto opened = openRegularFile(thumbnailPath);
    if (!opened)
        return std::nullopt;
    QImageReader reader(opened->file.get(), "png");
    if (!reader.canRead())
        return std::nullopt;
    // The reader's own text() splits keys at the first colon, so the
    // "Thumb::" keys are only found on the decoded image.
    auto image = reader.read();
    if (image.isNull())
        return std::nullopt;
    bool ok = false;
    const auto recordedTime = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
    if (!ok || recordedTime != modified)
        return std::nullopt;
    if (QUrl(image.text(QStringLiteral("Thumb::URI"))) != url)
        return std::nullopt;
    return fittedInto(std::move(image), box);
}

/// Decodes an image file straight at the size that fits the box, never
/// larger than the image itself. Only the header is read to learn the size.
std::optional<QImage> decodedImage(QFile &file, const QSize &box)
{
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const auto stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    // Scaling happens before the orientation is applied, in stored axes.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const auto shown = turned ? stored.transposed() : stored;
    auto target = shown;
    if (shown.width() > box.width() || shown.height() > box.height())
        target = shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(turned ? target.transposed() : target);
    auto image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

/// Looks for the best image between steps that each read a file, and gives
/// up as soon as the request is cancelled.
std::optional<QImage> bestRepresentation(const QUrl &url, const QSize &box, bool lowQuality,
                                         const QString &cacheFolder, const CancellationToken &token)
{
    if (!url.isLocalFile())
        return std::nullopt;
    auto source = openRegularFile(url.toLocalFile());
    if (!source)
        return std::nullopt;
    const qint64 modified = source->modified;
    const auto name = ThumbnailGenerator::cacheFileName(url);
    const auto longest = std::max(box.width(), box.height());
    const auto cached = [&](const CacheFlavour &flavour) -> std::optional<QImage> {
        if (token.isCancelled())
            return std::nullopt;
        return freshCachedThumbnail(cacheFolder + QLatin1Char('/') + QLatin1String(flavour.folder)
                                            + QLatin1Char('/') + name,
                                    url, modified, box);
    };

    for (const auto &flavour : cacheFlavours) {
        if (flavour.size >= longest) {
            if (auto image = cached(flavour))
                return image;
        }
    }
    if (token.isCancelled())
        return std::nullopt;
    if (auto image = decodedImage(*source->file, box))
        return image;
    if (lowQuality) {
        for (auto it = cacheFlavours.rbegin(); it != cacheFlavours.rend(); ++it) {
            if (it->size < longest) {
                if (auto image = cached(*it))
                    return image;
            }
        }
    }
    return std::nullopt;
}

std::optional<QImage> fileTypeIcon(const QUrl &url, const QSize &points, qreal scale)
{
    const auto icon = Workspace::icon(FileURL::path(url));
    if (icon.isNull())
        return std::nullopt;
    auto image = icon.pixmap(points, scale).toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

ThumbnailGenerator::~ThumbnailGenerator() = default;

ThumbnailGenerator &ThumbnailGenerator::shared()
{
    static ThumbnailGenerator generator;
    auto *stand = OverrideSlot<ThumbnailGenerator>::current();
    return stand ? *stand : generator;
}

QString ThumbnailGenerator::cacheFileName(const QUrl &url)
{
    const auto uri = url.toEncoded(QUrl::FullyEncoded);
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QString ThumbnailGenerator::cacheFolder()
{
    return BaseDirectories::cacheHome() + QStringLiteral("/thumbnails");
}

CancellationToken ThumbnailGenerator::generateBestRepresentation(const ThumbnailRequest &request,
                                                                 Completion completion)
{
    const auto scale = request.scale > 0 ? request.scale : 1.0;
    const auto points = request.size.toSize().expandedTo(QSize(1, 1));
    const QSize box(std::max(1, int(std::lround(request.size.width() * scale))),
                    std::max(1, int(std::lround(request.size.height() * scale))));
    const bool thumbnails = request.representationTypes
                            & (ThumbnailRequest::Thumbnail | ThumbnailRequest::LowQualityThumbnail);
    const bool lowQuality = request.representationTypes & ThumbnailRequest::LowQualityThumbnail;
    const bool icon = request.representationTypes & ThumbnailRequest::Icon;
    const auto url = request.url;
    const auto folder = cacheFolder();

    return BackgroundWork::run<std::optional<QImage>>(
            std::weak_ptr<const void>(m_lifetime),
            [=](const CancellationToken &token) -> std::optional<QImage> {
                if (!thumbnails)
                    return std::nullopt;
                return bestRepresentation(url, box, lowQuality, folder, token);
            },
            // Icons come from the theme, which lives on the main thread.
            [=, completion = std::move(completion)](std::optional<QImage> image) {
                if (image)
                    image->setDevicePixelRatio(scale);
                else if (icon)
                    image = fileTypeIcon(url, points, scale);
                completion(image);
            });
}

} // namespace platform
