/*
 * Opens the path through RegularFile and lets QImageReader report the size.
 */
#include "images/ImageInfo.h"

#include "files/RegularFile.h"

#include <QImageReader>

namespace platform {

std::optional<QSize> ImageInfo::pixelSize(const QString &path)
{
    const auto opened = RegularFile::open(path);
    if (!opened || !*opened)
        return std::nullopt;
    // The reader only borrows the file, so `opened` must outlive it.
    QImageReader reader((*opened)->file.get());
    const QSize size = reader.size();
    // A 0x5 size passes isValid(); isEmpty() rejects it.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

} // namespace platform
