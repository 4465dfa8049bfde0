#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

/// One listed item; identified by its URL, compared over every field.
struct FileEntry
{
    QUrl url;
    /// True for folders and for packages, which are folders on disk.
    bool isDirectory{ false };
    std::optional<QDateTime> modified;
    std::optional<QDateTime> added;
    std::optional<qint64> size;
    /// The localized type description.
    std::optional<QString> kind;

    bool operator==(const FileEntry &) const = default;
};

size_t qHash(const FileEntry &entry, size_t seed = 0);
