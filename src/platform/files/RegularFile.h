#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

/// Reading files that outside parties may have put in place (settings,
/// other applications' preferences, bookmark and favorites files, lists of
/// recently used files). Only regular files are read: a named pipe, socket
/// or device at the path is refused without being waited on, so that a
/// planted FIFO can never hang the main thread.
class RegularFile
{
public:
    static constexpr qint64 defaultMaxBytes = 64 * 1024 * 1024;

    /// The whole file. Nothing when there is no file at the path (a dangling
    /// link counts as none); an error when it exists but cannot be opened or
    /// read, is not a regular file, or is larger than maxBytes.
    static Result<std::optional<QByteArray>> read(const QString &path,
                                                  qint64 maxBytes = defaultMaxBytes);

    /// Whether the path names a regular file (links followed), without
    /// opening it.
    static bool isRegular(const QString &path);
};

} // namespace platform
