#pragma once

#include "core/BackgroundWork.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

/// One thumbnail wanted: the file, the size in points, the device scale and
/// the representations that will do.
struct ThumbnailRequest
{
    enum RepresentationType : int {
        /// The file type's icon, when nothing better can be made.
        Icon = 1,
        /// A quick or smaller image, such as a cached thumbnail made at a
        /// lower size.
        LowQualityThumbnail = 2,
        /// An image of the file's content at the size asked for.
        Thumbnail = 4,
    };

    QUrl url;
    QSizeF size;
    qreal scale{ 1.0 };
    int representationTypes{ LowQualityThumbnail | Thumbnail };
};

/// Makes file thumbnails. A fresh thumbnail of the freedesktop thumbnail
/// cache is used when there is one; otherwise image files are decoded at the
/// size asked for, through BackgroundWork. Non-image files get the file
/// type's icon when the request allows it, else nothing. Only regular files
/// are read: a named pipe, socket or device never holds up a worker.
class ThumbnailGenerator
{
public:
    /// The answer: the best representation, with its device pixel ratio set
    /// to the request's scale, or none.
    using Completion = std::function<void(const std::optional<QImage> &)>;

    virtual ~ThumbnailGenerator();

    /// The process's generator, or the one installed in its place with
    /// ScopedOverride<ThumbnailGenerator>.
    static ThumbnailGenerator &shared();

    /// Starts making the best representation and calls the completion once,
    /// on a later turn of the main queue, unless the returned token is
    /// cancelled first: then nothing is called, and a request whose work has
    /// not started yet is never decoded. Main thread only.
    virtual CancellationToken generateBestRepresentation(const ThumbnailRequest &request,
                                                         Completion completion);

    /// The freedesktop cache's file name for a file: the MD5 of its URI in
    /// hexadecimal, then ".png".
    static QString cacheFileName(const QUrl &url);

    /// The thumbnail cache folder, $XDG_CACHE_HOME/thumbnails.
    static QString cacheFolder();

protected:
    ThumbnailGenerator() = default;

private:
    /// Answers of work started by a generator go only to a generator alive.
    std::shared_ptr<const int> m_lifetime{ std::make_shared<const int>(0) };
};

} // namespace platform
