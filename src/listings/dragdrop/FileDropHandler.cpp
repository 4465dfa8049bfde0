#include "dragdrop/FileDropHandler.h"

#include "FolderDidChange.h"
#include "ToastCenter.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "desktop/Beep.h"
#include "files/FileOperations.h"
#include "files/Trash.h"

#include <QFileInfo>

namespace {

const QString kSuccessSymbol = QStringLiteral("checkmark.circle.fill");
const QString kWarningSymbol = QStringLiteral("exclamationmark.triangle.fill");

/// The path with the folders above the item resolved, the item itself not:
/// a dropped symbolic link is placed as a link, so only where it sits
/// matters. Empty when the folder above does not exist.
QString resolvedLocation(const QString &path)
{
    const QString parent = QFileInfo(platform::FileURL::parentPath(path)).canonicalFilePath();
    if (parent.isEmpty())
        return {};
    return platform::FileURL::appending(parent, QFileInfo(path).fileName());
}

/// Whether the destination is the item itself, reached through a symbolic
/// link to its folder.
bool isSameLocation(const QString &itemPath, const QString &destinationPath)
{
    const QString item = resolvedLocation(itemPath);
    return !item.isEmpty() && item == resolvedLocation(destinationPath);
}

/// Whether placing the item at the destination would put it inside itself,
/// judged on the paths as written and, so that a route through a symbolic
/// link is caught too, on the resolved paths. A folder copied into its own
/// tree would otherwise copy itself without end.
bool wouldPlaceInsideItself(const QString &itemPath, const QString &destinationPath)
{
    if (platform::FileURL::isBelow(destinationPath, itemPath))
        return true;
    const QString item = resolvedLocation(itemPath);
    const QString destination = resolvedLocation(destinationPath);
    return !item.isEmpty() && !destination.isEmpty()
           && platform::FileURL::isBelow(destination, item);
}

platform::Status asStatus(const platform::Result<QString> &result)
{
    if (!result)
        return result.failure();
    return {};
}

} // namespace

void FileDropHandler::perform(const QUrl &source, const QUrl &into, bool copy)
{
    if (!source.isLocalFile() || !into.isLocalFile()) {
        platform::beep();
        return;
    }
    const QString itemPath = platform::FileURL::standardizedPath(source);
    const QString folderPath = platform::FileURL::standardizedPath(into);
    const QString name = platform::FileURL::lastPathComponent(QUrl::fromLocalFile(itemPath));
    const QString folderName = platform::FileURL::lastPathComponent(into);
    const QString destinationPath = platform::FileURL::appending(folderPath, name);

    if (destinationPath == itemPath)
        return;
    const QString formerFolderPath = platform::FileURL::parentPath(itemPath);
    if (!copy && formerFolderPath == folderPath)
        return;
    if (isSameLocation(itemPath, destinationPath))
        return;
    if (wouldPlaceInsideItself(itemPath, destinationPath)) {
        ToastCenter::shared().show(QStringLiteral("Can't place “%1” inside itself").arg(name),
                                   kWarningSymbol);
        return;
    }
    const bool intoTrash = platform::Trash::isFilesFolder(into);
    if (!intoTrash && platform::FileOperations::itemExists(destinationPath)) {
        ToastCenter::shared().show(
                QStringLiteral("“%1” already exists in “%2”").arg(name, folderName),
                kWarningSymbol);
        return;
    }

    const auto place = [&itemPath, copy](const QString &destination) {
        return copy ? platform::FileOperations::copyItem(itemPath, destination)
                    : platform::FileOperations::moveItem(itemPath, destination);
    };
    // What lands in the Trash is described there, so that it can be put
    // back, under a name that is free in the Trash.
    const platform::Status placed = intoTrash ? asStatus(platform::Trash::put(
                                            itemPath, platform::MainQueue::currentDate(), place))
                                              : place(destinationPath);
    if (!placed) {
        platform::log(QStringLiteral("[Quaddle] %1 %2 → %3 failed: %4")
                              .arg(copy ? QStringLiteral("copy") : QStringLiteral("move"), itemPath,
                                   intoTrash ? folderPath : destinationPath, placed.error()));
        platform::beep();
        return;
    }
    postFolderDidChange(into);
    if (!copy && formerFolderPath != folderPath)
        postFolderDidChange(platform::FileURL::folderURL(formerFolderPath));
    ToastCenter::shared().show(
            QStringLiteral("%1 %2 to %3")
                    .arg(copy ? QStringLiteral("Copied") : QStringLiteral("Moved"), name,
                         folderName),
            kSuccessSymbol);
}
