#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace platform {

/// File-system operations that never replace anything: each fails when
/// something already exists at its target path, also a symbolic link whose
/// target is missing, and is never led elsewhere through such a link. A
/// failed operation leaves no partial result behind, and its error is the
/// system's description of what went wrong.
///
/// Whatever is written (a new file, a copy, a move to another file system)
/// is built under a hidden name in the target's folder and then renamed to
/// its name without replacing anything, so the name appears only when the
/// item is whole: an interrupted operation (the process killed, the disk
/// full) never leaves a part of one under it.
class FileOperations
{
public:
    /// Whether anything is at the path; a dangling symbolic link counts.
    static bool itemExists(const QString &path);

    /// Creates a new file holding the bytes. A partly written file is
    /// removed again.
    static Status createFile(const QString &path, const QByteArray &bytes);

    /// Copies a file, a symbolic link (as a link) or a folder with all it
    /// holds (links inside stay links, so a copy never escapes the tree).
    /// Permissions and modification dates are kept.
    static Status copyItem(const QString &from, const QString &to);

    /// Moves an item. Within a file system it is renamed; across file
    /// systems it is copied and the source is removed only after the whole
    /// copy succeeded. When the source then cannot be removed at all, the
    /// copy is taken back; when it could be removed only in part, the
    /// complete copy stays so that nothing is lost, and the move reports
    /// failure.
    static Status moveItem(const QString &from, const QString &to);

    /// Removes the item; a folder with everything in it. Symbolic links are
    /// removed, never followed.
    static Status removeItem(const QString &path);
};

} // namespace platform
