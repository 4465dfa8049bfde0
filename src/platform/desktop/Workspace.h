#pragma once

#include "core/Result.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace platform {

/// The desktop's workspace: opening items with their default application,
/// revealing them in the file manager, their icons, and the terminal.
class Workspace
{
public:
    /// Opens the URL with the user's default application for it.
    static Status open(const QUrl &url);

    /// Shows the file manager with the items selected. Without a file
    /// manager that answers org.freedesktop.FileManager1, the items' folders
    /// are opened instead. The answer comes later, so nothing is reported.
    static void activateFileViewerSelecting(const QList<QUrl> &urls);

    /// The icon for the item at the path: the folder icon for folders, the
    /// icon of the file's MIME type from the icon theme otherwise.
    static QIcon icon(const QString &path);

    /// Starts the user's terminal emulator with the folder as its working
    /// directory; fails when none could be started.
    static Status openInTerminal(const QUrl &folder);

    /// The terminal commands tried, in order: $TERMINAL, x-terminal-emulator,
    /// then well-known emulators. Only those found on PATH are listed.
    static QList<QStringList> terminalCommands();
};

/// Test double: while it lives, every call of Workspace is recorded here
/// and nothing is opened or started. Icons are still computed.
class FakeWorkspace
{
public:
    enum class Call { open, activateFileViewerSelecting, icon, openInTerminal };
    struct Record
    {
        Call call;
        QList<QUrl> urls;
        bool operator==(const Record &) const = default;
    };

    FakeWorkspace();
    ~FakeWorkspace();
    FakeWorkspace(const FakeWorkspace &) = delete;
    FakeWorkspace &operator=(const FakeWorkspace &) = delete;

    const std::vector<Record> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    /// What open() and openInTerminal() answer.
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    bool succeeds() const { return m_succeeds; }

    void record(Call call, const QList<QUrl> &urls) { m_calls.push_back({ call, urls }); }

private:
    std::vector<Record> m_calls;
    bool m_succeeds{ true };
    FakeWorkspace *m_previous{ nullptr };
};

} // namespace platform
