#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

/// The facts the inspector and the info popover show for one item, ready
/// to display: its kind, pixel dimensions, size and modification date.
/// Each is read from the file system when asked, never kept; a fact that
/// cannot be learnt is none.
struct FileMetadata
{
    explicit FileMetadata(QUrl url)
        : url(std::move(url))
    {}

    /// The type's description ("PNG image", "folder").
    std::optional<QString> kind() const;
    /// "1920 × 1080" from an image file's header; none for folders, files
    /// that are no images, and anything that is not a regular file.
    std::optional<QString> dimensions() const;
    /// The byte count in the file style; none for folders and packages.
    std::optional<QString> size() const;
    /// The modification date, medium date and short time, in the current
    /// locale.
    std::optional<QString> modified() const;

    /// The facts the item has as labelled rows, in the order they are
    /// shown: "Kind", "Dimensions", "Size", "Modified".
    QList<QPair<QString, QString>> facts() const;

    QUrl url;
};
