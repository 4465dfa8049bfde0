/*
 * Carries a new-folder request from a menu item to the disk through one shared instance. The
 * prompt methods store the proposed name, the items to move and the target folder; commit()
 * consumes them and, once past its first check, returns to idle on every path. The menu builders
 * change no state themselves: they create actions whose targets call the prompt methods when
 * triggered.
 */
#include "NewFolderCoordinator.h"

#include "BrowserState.h"
#include "FolderDidChange.h"
#include "NewFolderActionTarget.h"
#include "NewFolderSelectionTarget.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "core/SharedInstance.h"
#include "desktop/Alert.h"
#include "desktop/Beep.h"
#include "files/FileOperations.h"

#include <QAction>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Callers append a name directly, so the slash must be there: "/tmp/a" and "x" have to give
// "/tmp/a/x", not "/tmp/ax".
QString directoryPath(const QUrl &folder)
{
    auto path = folder.toLocalFile();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

NewFolderCoordinator &NewFolderCoordinator::shared()
{
    return platform::SharedInstance<NewFolderCoordinator>::get(
            [] { return new NewFolderCoordinator; });
}

void NewFolderCoordinator::setPromptingIn(const std::optional<QUrl> &folder)
{
    m_promptingIn = folder;
    Q_EMIT promptingInChanged(m_promptingIn);
}

void NewFolderCoordinator::setProposedName(const QString &name)
{
    m_proposedName = name;
    Q_EMIT proposedNameChanged(m_proposedName);
}

// The result is only a proposal, since nothing reserves the name; if it is taken before commit(),
// mkdir() fails there. With "untitled folder" and "untitled folder 2" present, the loop stops at
// "untitled folder 3".
QString NewFolderCoordinator::uniqueName(const QUrl &folder, const QString &base)
{
    const auto path = directoryPath(folder);
    if (!platform::FileOperations::itemExists(path + base))
        return base;
    for (int n = 2;; ++n) {
        const auto candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!platform::FileOperations::itemExists(path + candidate))
            return candidate;
    }
}

void NewFolderCoordinator::prompt(const QUrl &folder)
{
    // The folder is set last because its signal raises the prompt; by then the name and the items
    // already belong to this request. Clearing the items keeps those of a replaced selection
    // request out of a plain new folder.
    setProposedName(uniqueName(folder, QStringLiteral("untitled folder")));
    m_pendingMove.clear();
    setPromptingIn(folder);
}

void NewFolderCoordinator::promptWithSelection(const QUrl &folder, const QList<QUrl> &items)
{
    setProposedName(uniqueName(folder, QStringLiteral("New Folder With Items")));
    m_pendingMove = items;
    setPromptingIn(folder);
}

void NewFolderCoordinator::returnToIdle()
{
    m_pendingMove.clear();
    setPromptingIn(std::nullopt);
}

std::optional<QUrl> NewFolderCoordinator::commit(const QString &typedName)
{
    // A commit without a pending request, such as a second one after the prompt has closed, does
    // nothing.
    if (!m_promptingIn)
        return std::nullopt;
    // The folder and the items are copied, so the work below does not depend on members that
    // returnToIdle() or another request can overwrite.
    const QUrl folder = *m_promptingIn;
    const QList<QUrl> items = m_pendingMove;
    const QString name = typedName.trimmed();
    if (name.isEmpty()) {
        returnToIdle();
        return std::nullopt;
    }

    // A slash would make the name a path into another folder, and a NUL would
    // cut it short; neither names one new folder in this one. A location
    // without a local path (Recents) has no folder to create anything in: its
    // empty path must not turn into the root of the file system.
    const auto newPath = directoryPath(folder) + name;
    // The checks come before mkdir(), so a rejected name touches nothing on disk. mkdir() makes a
    // single level, with 0777 reduced by the process's umask, and fails with EEXIST when the name
    // is taken, so an existing folder is never adopted as the new one.
    int error = 0;
    if (!folder.isLocalFile())
        error = ENOENT;
    else if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        error = EINVAL;
    else if (::mkdir(QFile::encodeName(newPath).constData(), 0777) != 0)
        error = errno;
    if (error != 0) {
        platform::beep();
        platform::Alert alert;
        alert.message = QStringLiteral("Couldn't create folder");
        alert.informativeText = errorText(error);
        alert.buttons = { QStringLiteral("OK") };
        alert.run();
        returnToIdle();
        return std::nullopt;
    }

    const QUrl newFolder = QUrl::fromLocalFile(newPath + QLatin1Char('/'));
    // A set, so that a folder from which several items are moved is announced once. It starts with
    // the parent, which has gained the new folder even when no item moves.
    QSet<QUrl> changed{ folder };
    for (const auto &item : items) {
        auto destination = QUrl::fromLocalFile(newPath + QLatin1Char('/')
                                               + platform::FileURL::lastPathComponent(item));
        // The item's trailing slash is carried over, so a folder keeps a folder URL and the
        // comparison below sees both in the same form.
        if (item.path().endsWith(QLatin1Char('/')))
            destination = QUrl::fromLocalFile(destination.toLocalFile() + QLatin1Char('/'));
        if (destination == item)
            continue;
        const auto from = platform::FileURL::path(item);
        const auto to = platform::FileURL::path(destination);
        const platform::Status moved = platform::FileOperations::moveItem(from, to);
        // A failed move is only logged: the remaining items are still tried, the item's old folder
        // is not added for this move, and the new folder is kept and returned.
        if (!moved) {
            platform::log(QStringLiteral("[Quaddle] move ") + from + QStringLiteral(" → ") + to
                          + QStringLiteral(" failed: ") + moved.error());
            continue;
        }
        changed.insert(platform::FileURL::parentFolder(item));
    }
    for (const auto &changedFolder : std::as_const(changed))
        postFolderDidChange(changedFolder);

    // The URL is captured by value because the lambda runs after this call has returned.
    platform::MainQueue::async([newFolder] { BrowserState::shared().selectSingle(newFolder); });
    returnToIdle();
    return newFolder;
}

QAction *NewFolderCoordinator::menuItem(const QUrl &folder,
                                        const std::optional<QString> &titleSuffix, QObject *parent)
{
    auto *action = new QAction(titleSuffix ? QStringLiteral("New Folder in ") + *titleSuffix
                                           : QStringLiteral("New Folder"),
                               parent);
    auto *target = new NewFolderActionTarget(folder, action);
    // Code that holds only the action can reach the target through its data. The pointer stays
    // valid as long as the action does, since the action is the target's parent.
    action->setData(QVariant::fromValue<QObject *>(target));
    QObject::connect(action, &QAction::triggered, target, &NewFolderActionTarget::fire);
    return action;
}

QAction *NewFolderCoordinator::selectionMenuItem(const QUrl &folder, const QList<QUrl> &items,
                                                 QObject *parent)
{
    auto *action = new QAction(
            QStringLiteral("New Folder with Selection (%1 Items)").arg(items.size()), parent);
    auto *target = new NewFolderSelectionTarget(folder, items, action);
    action->setData(QVariant::fromValue<QObject *>(target));
    QObject::connect(action, &QAction::triggered, target, &NewFolderSelectionTarget::fire);
    return action;
}
