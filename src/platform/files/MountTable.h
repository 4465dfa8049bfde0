#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

/// One line of a mount table in the kernel's mountinfo format.
struct MountEntry
{
    int mountID{ 0 };
    int parentID{ 0 };
    /// The device numbers; major 0 for file systems without a block device.
    unsigned major{ 0 };
    unsigned minor{ 0 };
    /// The folder of the file system that is mounted ("/" unless a bind mount
    /// of a subtree).
    QString root;
    /// Where it is mounted, with the kernel's octal escapes decoded.
    QString mountPoint;
    QStringList mountOptions;
    QString fileSystemType;
    QString source;
    QStringList superOptions;

    bool operator==(const MountEntry &) const = default;
};

/// Reads the mount table of a process (/proc/self/mountinfo).
class MountTable
{
public:
    /// The entries of a mountinfo text in its order. Lines that do not have
    /// the format are left out: the kernel writes whole lines, and a reader
    /// that meets a torn or foreign line must not invent a mount from it.
    static QList<MountEntry> parse(const QByteArray &text);

    /// Decodes the octal escapes ("\040" for a space) that the kernel writes
    /// for blanks, tabs, line breaks and backslashes in paths.
    static QString unescape(const QByteArray &field);
};

} // namespace platform
