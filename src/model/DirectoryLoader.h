#pragma once

#include "FileEntry.h"
#include "SortKey.h"

#include <QList>
#include <QString>
#include <QUrl>

/// Turns a folder into the filtered, sorted list of items that every listing
/// shows. Synchronous and without a cache: views call it at every evaluation.
/// A large folder is read and sorted on several threads of the background
/// pool, which the call waits for; the list is the same as on one thread.
class DirectoryLoader
{
public:
    DirectoryLoader() = delete;

    /// The items directly inside the folder, hidden ones left out, whose
    /// names contain the filter (trimmed of spaces and tabs, any letter case),
    /// in the order of the sort key. Folders carry a trailing slash. A folder
    /// that cannot be read gives an empty list.
    static QList<FileEntry> load(const QUrl &url, const QString &filter, SortKey sortKey,
                                 bool ascending);

    /// The entries in the order of the sort key: stable, so entries that
    /// compare equal keep their order. Names are the URLs' last components.
    static QList<FileEntry> sorted(QList<FileEntry> entries, SortKey sortKey, bool ascending);

    /// The filter as it is matched: trimmed of spaces and tabs (not line
    /// breaks), then lower-cased.
    static QString preparedFilter(const QString &filter);
};
