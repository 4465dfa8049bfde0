#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

/// Reading files that outside parties may have put in place (settings,
/// other applications' preferences, bookmark and favorites files, lists of
/// recently used files, images to preview or thumbnail). Only regular files
/// are read: a named pipe, socket or device at the path is refused without
/// being waited on, so that a planted FIFO can never hang a thread. What is
/// checked is the file that was opened, so a file swapped for a pipe between
/// a look at the path and the read is refused too.
class RegularFile
{
public:
    static constexpr qint64 defaultMaxBytes = 64 * 1024 * 1024;

    /// A regular file open for reading, and what its open descriptor says
    /// of it.
    struct Opened
    {
        /// Open for ordinary (blocking) reads. Opened from a descriptor, it
        /// has no file name: a reader that goes by the name's suffix is
        /// given it.
        std::unique_ptr<QFile> file;
        qint64 size{ 0 };
        /// Seconds since the epoch.
        qint64 modified{ 0 };
    };

    /// Opens the file for reading. Nothing when there is no file at the path
    /// (a dangling link counts as none); an error when it exists but cannot
    /// be opened or is not a regular file.
    static Result<std::optional<Opened>> open(const QString &path);

    /// The whole file. Nothing when there is no file at the path; an error
    /// when it exists but cannot be opened or read, is not a regular file,
    /// or is larger than maxBytes.
    static Result<std::optional<QByteArray>> read(const QString &path,
                                                  qint64 maxBytes = defaultMaxBytes);

    /// Whether the path names a regular file (links followed), without
    /// opening it.
    static bool isRegular(const QString &path);
};

} // namespace platform
