#pragma once

#include "files/Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

class QMimeData;

/// Turns whatever is dropped on the application into files: the one place
/// that decides which contents are taken, in which order, and how new files
/// are named.
class PasteboardDropHandler
{
public:
    /// Imports the drag's contents into the folder: dropped files and
    /// folders are moved there (copied while Command is held at this
    /// moment), images, rich text, HTML and plain text are saved as new
    /// files, and a dropped web link is downloaded. Arms the in-app drop
    /// latch first, whatever follows. Returns whether something usable was
    /// found. Main thread.
    static bool routeDrop(const QMimeData *data, const QUrl &into);

private:
    /// Saves the bytes as "<name>-<time stamp>.<ext>" in the folder.
    static void writeData(const QByteArray &data, const QString &name, const QString &ext,
                          const QUrl &into);
    /// Puts a new file into the folder under the name, or under the name
    /// with " 2", " 3", ... when it is taken, and returns its path; in the
    /// Trash, as a trashed item. Any thread.
    static platform::Result<QString> placeNewFile(const QString &fileName, const QUrl &into,
                                                  const QDateTime &date,
                                                  const platform::Trash::Placement &place);
    /// The file URL in the folder for the name, or for the name with " 2",
    /// " 3", ... before its last extension when taken. Any thread.
    static QUrl uniqueDestination(const QString &fileName, const QUrl &folder);
    /// Downloads the link's target into the folder; finishes later.
    static void downloadAndSave(const QUrl &url, const QUrl &into);
};
