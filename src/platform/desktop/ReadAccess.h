#pragma once

#include <QString>

#include <optional>

namespace platform {

/// Where the permission to read a file is missing, and the way to grant it
/// on this desktop: the file manager, whose properties of an item change
/// its permissions. There is no settings pane that grants an application
/// access to files.
class ReadAccess
{
public:
    /// The item whose permissions keep this process from reading the file:
    /// the first folder on the way that cannot be searched, else the file
    /// itself when it exists and cannot be opened for reading. None when the
    /// file can be read, or when it does not exist.
    static std::optional<QString> blockingItem(const QString &path);

    /// Shows the file manager with the blocking item selected; with nothing
    /// blocking, the file itself, or the nearest folder above it that exists.
    /// Returns the path shown.
    static QString showBlockingItem(const QString &path);
};

} // namespace platform
