/*
 * Hands requests for opening, revealing, icons and terminals to Qt's desktop services, the file
 * manager on D-Bus, the icon theme and detached processes. Each of these requests first looks for
 * an installed Override, which replaces the work for opening, revealing and terminals but is only
 * told of icon requests. Revealing falls back on opening the parent folders, at once without a
 * session bus or later when the call fails. The icon function that is told the kind answers from a
 * cache by type and passes names it cannot settle to the other one.
 */
#include "desktop/Workspace.h"

#include "core/FileURL.h"
#include "core/MainQueue.h"
#include "core/ScopedOverride.h"
#include "desktop/Symbols.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Each parent is opened once, in the order first met: for /a/x, /a/y and /b/z that is /a, then /b.
void openParentFolders(const QList<QUrl> &urls)
{
    QList<QUrl> opened;
    for (const QUrl &url : urls) {
        const QUrl parent = FileURL::parentFolder(url);
        if (opened.contains(parent))
            continue;
        opened.append(parent);
        QDesktopServices::openUrl(parent);
    }
}

} // namespace

Status Workspace::open(const QUrl &url)
{
    auto *stand = OverrideSlot<Override>::current();
    const bool opened = stand ? stand->open(url) : QDesktopServices::openUrl(url);
    if (!opened)
        return fail(QStringLiteral("No application could open %1").arg(url.toDisplayString()));
    return {};
}

void Workspace::activateFileViewerSelecting(const QList<QUrl> &urls)
{
    if (auto *stand = OverrideSlot<Override>::current()) {
        stand->activateFileViewerSelecting(urls);
        return;
    }
    if (urls.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParentFolders(urls);
        return;
    }
    // ShowItems takes URIs, not paths, so the encoded form is sent: a space in a name travels as
    // %20.
    QStringList uris;
    for (const QUrl &url : urls)
        uris.append(QString::fromUtf8(url.toEncoded()));
    QDBusMessage call
            = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                             kFileManagerService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous, because the bus may first have to start the file manager.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The reply comes after this function has returned, so the lambda keeps its own copy of the
    // URLs. The watcher is deleted later rather than directly because it is still emitting its
    // signal here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, urls] {
        if (watcher->isError())
            openParentFolders(urls);
        watcher->deleteLater();
    });
}

QIcon Workspace::icon(const QString &path)
{
    if (auto *stand = OverrideSlot<Override>::current())
        stand->iconRequested(path);
    Symbols::installIconTheme();
    const QFileInfo info(path);
    if (info.isDir())
        return QIcon::fromTheme(QStringLiteral("folder"));
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(info);
    // The specific icon is tried first, then the type's generic one, then plain text: for
    // image/png that is image-png, image-x-generic, text-x-generic.
    const QIcon generic = QIcon::fromTheme(type.genericIconName(),
                                           QIcon::fromTheme(QStringLiteral("text-x-generic")));
    return QIcon::fromTheme(type.iconName(), generic);
}

QIcon Workspace::icon(const QString &path, bool isDirectory)
{
    // The cache below is a plain static hash without a lock, hence the one thread.
    Q_ASSERT(MainQueue::isMainThread());
    static const QMimeDatabase database;
    // Every row that comes into view asks, so the icons are kept by type;
    // the theme is set once, at the first icon.
    static QHash<QString, QIcon> byType;
    // Runs make only when the type has no entry yet; later requests for the type get the stored
    // icon without asking the theme.
    const auto fromType = [](const QString &typeName, const auto &make) {
        if (const auto found = byType.constFind(typeName); found != byType.constEnd())
            return *found;
        return *byType.insert(typeName, make());
    };
    if (auto *stand = OverrideSlot<Override>::current())
        stand->iconRequested(path);
    Symbols::installIconTheme();
    if (isDirectory)
        return fromType(QString(), [] { return QIcon::fromTheme(QStringLiteral("folder")); });
    // A name that only one type claims is that type, as the full match would
    // find too; anything else takes the full match (which also tells pipes
    // and devices by their status before it reads any content).
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // No match and several matches both go to the full match, whose result is not cached here.
    const QList<QMimeType> byName = database.mimeTypesForFileName(name);
    if (byName.size() != 1)
        return icon(path);
    const QMimeType &type = byName.first();
    return fromType(type.name(), [&type] {
        const QIcon generic = QIcon::fromTheme(type.genericIconName(),
                                               QIcon::fromTheme(QStringLiteral("text-x-generic")));
        return QIcon::fromTheme(type.iconName(), generic);
    });
}

Status Workspace::openInTerminal(const QUrl &folder)
{
    const Error noTerminal{ QStringLiteral("No terminal emulator could be started") };
    if (auto *stand = OverrideSlot<Override>::current()) {
        if (!stand->openInTerminal(folder))
            return noTerminal;
        return {};
    }
    // A URL that is not a local file gives an empty path, and is refused together with files and
    // missing folders.
    const QString directory = folder.toLocalFile();
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(folder.toDisplayString()));
    // The folder is only ever the working directory: no part of its name
    // reaches a command line, so no name can change what runs.
    for (const QStringList &command : terminalCommands()) {
        // The first command that starts ends the search; what the terminal does afterwards is not
        // seen here.
        if (QProcess::startDetached(command.first(), command.mid(1), directory))
            return {};
    }
    return noTerminal;
}

QList<QStringList> Workspace::terminalCommands()
{
    QList<QStringList> commands;
    // Resolves the program before comparing, so TERMINAL=xterm yields one xterm entry, at the
    // front. Arguments count in the comparison: "xterm -bw 2" and plain xterm both stay.
    auto add = [&commands](QStringList command) {
        if (command.isEmpty())
            return;
        const QString program = QStandardPaths::findExecutable(command.first());
        if (program.isEmpty())
            return;
        command.first() = program;
        if (!commands.contains(command))
            commands.append(command);
    };
    // An unset variable splits into an empty list, which add drops.
    add(QProcess::splitCommand(qEnvironmentVariable("TERMINAL")));
    for (const char *name :
         { "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal",
           "lxterminal", "kitty", "alacritty", "foot", "xterm" }) {
        add({ QString::fromLatin1(name) });
    }
    return commands;
}

} // namespace platform
