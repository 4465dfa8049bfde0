/*
 * Reads an item's facts afresh on each call and turns them into display text. Each getter asks the
 * file system or the image reader for its own value and gives none when that is missing; facts()
 * calls all four and keeps the rows that have one.
 */
#include "FileMetadata.h"

#include "files/FileSystem.h"
#include "formats/ByteCountFormatter.h"
#include "formats/DateFormatter.h"
#include "images/ImageInfo.h"

using platform::FileSystem;

std::optional<QString> FileMetadata::kind() const
{
    const auto values = FileSystem::resourceValues(url);
    if (!values)
        return std::nullopt;
    return values->localizedTypeDescription;
}

// Only a local file has a path to hand to the image reader, so other URLs stop here.
std::optional<QString> FileMetadata::dimensions() const
{
    if (!url.isLocalFile())
        return std::nullopt;
    const auto size = platform::ImageInfo::pixelSize(url.toLocalFile());
    if (!size)
        return std::nullopt;
    return QStringLiteral("%1 × %2").arg(size->width()).arg(size->height());
}

// The test is for a missing size, not for zero, so an empty file still gets a row.
std::optional<QString> FileMetadata::size() const
{
    const auto values = FileSystem::resourceValues(url);
    if (!values || values->isDirectory || !values->fileSize)
        return std::nullopt;
    return platform::ByteCountFormatter::fileStyle(*values->fileSize);
}

std::optional<QString> FileMetadata::modified() const
{
    const auto values = FileSystem::resourceValues(url);
    if (!values || !values->contentModificationDate)
        return std::nullopt;
    return platform::DateFormatter::mediumDateShortTime(*values->contentModificationDate);
}

QList<QPair<QString, QString>> FileMetadata::facts() const
{
    QList<QPair<QString, QString>> rows;
    const std::pair<const char *, std::optional<QString>> all[] = {
        { "Kind", kind() },
        { "Dimensions", dimensions() },
        { "Size", size() },
        { "Modified", modified() },
    };
    // Skipping absent values keeps the order of the rest: a local text file without pixel
    // dimensions gives Kind, Size, Modified.
    for (const auto &[label, value] : all) {
        if (value)
            rows.append({ QString::fromLatin1(label), *value });
    }
    return rows;
}
