#pragma once

#include "core/Result.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

/// Reads the file manager's sidebar favorites. On this desktop they are the
/// bookmarks that the file managers share: GTK's bookmarks file (GNOME Files,
/// Nemo, Thunar, Caja, the GTK dialogs), else KDE's places file (Dolphin, the
/// KDE dialogs); a favorites file of the other platform (a keyed archive
/// whose "items" carry a "Name" and a URL bookmark each) goes before both
/// when one is present. Nothing here ever writes them.
///
/// Only existing folders become favorites. A bookmark's label (GTK) or title
/// (KDE) is its favorite's name; without one, and always for the keyed
/// archive, the name is the folder's own. Places that are no local folders
/// (sftp://, smb://, trash:/, network places) are left out, and so are KDE
/// places the user hid; KDE's standard places (Home, Desktop, Downloads and
/// the like) count as the others do, as its places panel shows them. The
/// file managers' Recents entries ("recent:///" in GTK's file,
/// "recentlyused:/" in KDE's, "Recents" in the keyed archive) set
/// containsRecents.
namespace FinderFavoritesReader {

struct Favorite
{
    QString name;
    /// The favorite folder, a file URL with a trailing slash.
    QUrl url;

    bool operator==(const Favorite &) const = default;
};

inline size_t qHash(const Favorite &favorite, size_t seed = 0)
{
    return qHashMulti(seed, favorite.name, favorite.url);
}

struct Result
{
    /// The favorites that are existing folders, in the file's order.
    QList<Favorite> favorites;
    /// The file listed the file manager's Recents entry.
    bool containsRecents{ false };

    bool operator==(const Result &) const = default;
};

/// A file that may hold the favorites, and how it is written.
struct Source
{
    enum class Format { KeyedArchive, GtkBookmarks, KdePlaces };

    QString path;
    Format format{ Format::KeyedArchive };

    bool operator==(const Source &) const = default;
};

/// The other platform's candidate files, newest format first, in the home
/// folder as it was on first use.
const QStringList &candidatePaths();
/// The other platform's candidate files in the given home folder.
QStringList candidatePaths(const QString &home);

/// Every file that is looked at, in order: the other platform's candidates,
/// GTK's bookmarks under the configuration folder, KDE's places under the
/// data folder.
QList<Source> sources(const QString &home, const QString &configHome, const QString &dataHome);

/// The file that gives the favorites: of the files of one format, the first
/// whose contents can be read; the formats in the order of the sources, the
/// first with a file present deciding. Missing files give an empty result,
/// as do contents that do not decode. It is an error when the deciding
/// format's files are present but none can be read (no permission, or not a
/// regular file: a named pipe there is refused without waiting on it).
platform::Result<Result> read(const QList<Source> &sources);
/// The same over the user's folders now.
platform::Result<Result> read();

} // namespace FinderFavoritesReader
