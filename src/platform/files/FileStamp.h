#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

/// What tells one version of a file from the next without opening it: the
/// file's identity, size and modification and status-change times, links
/// followed. A file saved by renaming a new one into place gets a new
/// identity; one written in place gets new times.
struct FileStamp
{
    bool exists{ false };
    quint64 device{ 0 };
    quint64 inode{ 0 };
    qint64 size{ 0 };
    // Seconds and nanoseconds apart: any time a file system holds fits.
    qint64 modifiedSeconds{ 0 };
    qint64 modifiedNanoseconds{ 0 };
    qint64 changedSeconds{ 0 };
    qint64 changedNanoseconds{ 0 };

    /// The stamp of what is at the path now; nothing there (a dangling link
    /// too) gives the stamp of a missing file.
    static FileStamp of(const QString &path);

    bool operator==(const FileStamp &) const = default;
};

} // namespace platform
