#pragma once

#include <QUrl>

#include <optional>

namespace platform {

/// The user's Trash, as the freedesktop Trash rules lay it out.
class Trash
{
public:
    /// The folder that holds the trashed files, $XDG_DATA_HOME/Trash/files/
    /// ($HOME/.local/share when XDG_DATA_HOME is unset or not absolute), as
    /// a folder URL; none without a home folder. It may not exist yet: the
    /// first item trashed creates it.
    static std::optional<QUrl> filesFolder();
};

} // namespace platform
