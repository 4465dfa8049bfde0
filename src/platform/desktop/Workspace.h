#pragma once

#include "core/Result.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace platform {

/// The desktop's workspace: opening items with their default application,
/// revealing them in the file manager, their icons, and the terminal.
class Workspace
{
public:
    /// What stands in for the desktop while one is installed with
    /// ScopedOverride<Workspace::Override>: nothing is opened or started.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual bool open(const QUrl &url) = 0;
        virtual void activateFileViewerSelecting(const QList<QUrl> &urls) = 0;
        /// Told of each icon asked for; the icon itself is still made.
        virtual void iconRequested(const QString &path) = 0;
        virtual bool openInTerminal(const QUrl &folder) = 0;
    };

    /// Opens the URL with the user's default application for it.
    static Status open(const QUrl &url);

    /// Shows the file manager with the items selected. Without a file
    /// manager that answers org.freedesktop.FileManager1, the items' folders
    /// are opened instead. The answer comes later, so nothing is reported.
    static void activateFileViewerSelecting(const QList<QUrl> &urls);

    /// The icon for the item at the path: the folder icon for folders, the
    /// icon of the file's MIME type from the icon theme otherwise.
    static QIcon icon(const QString &path);
    /// The same for an item whose kind the caller knows, a listing's entry:
    /// the disk is looked at only when the file's name leaves its type open.
    /// Main thread only.
    static QIcon icon(const QString &path, bool isDirectory);

    /// Starts the user's terminal emulator with the folder as its working
    /// directory; fails when none could be started.
    static Status openInTerminal(const QUrl &folder);

    /// The terminal commands tried, in order: $TERMINAL, x-terminal-emulator,
    /// then well-known emulators. Only those found on PATH are listed.
    static QList<QStringList> terminalCommands();
};

} // namespace platform
