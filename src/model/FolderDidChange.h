#pragma once

#include <QString>
#include <QUrl>

/// "com.quaddle.folderDidChange": posted on the default notification center,
/// on the main thread, with the URL of a folder whose contents the
/// application itself has just changed as its object.
const QString &quaddleFolderDidChange();

/// Posts the folder-changed notification for the folder.
void postFolderDidChange(const QUrl &folder);
