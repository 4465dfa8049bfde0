#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

/// The folders directly inside a folder, found by name first and by type
/// after: the directory entry's own type decides where the file system
/// gives one, and only an entry of unknown type or a symbolic link is
/// looked at with a status call (a link to a folder counts as a folder).
/// So a folder of 100,000 files is read without 100,000 status calls, and
/// names the filter refuses are never looked at at all.
class Subfolders
{
public:
    using NameFilter = std::function<bool(const QString &name)>;

    /// The names of the subfolders that the filter accepts, in the order the
    /// file system lists them. Hidden names (dot names and those listed in
    /// the folder's ".hidden" file) are left out when asked. An error when
    /// the folder cannot be read.
    static Result<QStringList> names(const QString &folderPath, bool skipsHidden,
                                     const NameFilter &includes = {});
};

} // namespace platform
