#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

/// Reads the Finder's sidebar favorites from its shared-file-list file (a
/// keyed archive whose "items" carry a "Name" and a URL bookmark each). It
/// never writes the file and never fails: every problem means fewer
/// favorites, down to an empty result.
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
    /// The file listed an item whose "Name" is "Recents".
    bool containsRecents{ false };

    bool operator==(const Result &) const = default;
};

/// The candidate files, newest format first, in the home folder as it was on
/// first use.
const QStringList &candidatePaths();
/// The candidate files in the given home folder.
QStringList candidatePaths(const QString &home);

/// Reads the first candidate whose contents can be read.
Result read();
Result read(const QStringList &candidates);

} // namespace FinderFavoritesReader
