#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace platform {

/// Facts about an image file that its header holds.
class ImageInfo
{
public:
    /// The image's stored width and height in pixels, from its header alone
    /// (the pixels are not decoded). None when the path is not a regular
    /// file, cannot be read, is not an image or its header gives no size. A
    /// named pipe, socket or device is refused without being opened, and a
    /// file swapped for one meanwhile is refused without being waited on.
    static std::optional<QSize> pixelSize(const QString &path);
};

} // namespace platform
