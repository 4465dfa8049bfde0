#pragma once

#include "DirectoryWatcher.h"
#include "FinderFavoritesReader.h"
#include "SidebarItem.h"
#include "files/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <memory>

/// The favorites that the sidebar and the favorites menu show, the Recents
/// item first. Normally the user's own list, kept in the user defaults as
/// URL bookmarks and seeded once with the standard folders; while syncing
/// with the file manager, its sidebar favorites (FinderFavoritesReader: GTK's
/// bookmarks, else KDE's places), reloaded whenever the file they come from
/// changes. A favorites file that is there but cannot be read while syncing
/// shows the user's list and raises finderAccessDenied; one that gives
/// neither favorites nor a Recents entry shows the user's list too.
///
/// Symbols go by path alone, whatever the source: a bookmark's label names
/// the item but never changes its symbol, so a GTK bookmark of ~/Music
/// labelled "Tunes" is "music.note", and KDE's standard places get the
/// symbols of their folders (its root place is a plain "folder").
class FavoritesStore : public QObject
{
    Q_OBJECT

public:
    static const QString syncWithFinderKey; // "syncFavoritesWithFinder"
    static const QString bookmarksKey;      // "userFavoriteBookmarks"
    static const QString seededKey;         // "userFavoritesSeeded"

    /// A store for the given home folder (a folder URL), with the file
    /// manager's favorites looked for under the configuration and data
    /// folders that the environment names now; the shared store uses the
    /// real home.
    explicit FavoritesStore(const QUrl &home, QObject *parent = nullptr);
    ~FavoritesStore() override;

    static FavoritesStore &shared();

    const QList<SidebarItem> &items() const { return m_items; }
    bool syncWithFinder() const { return m_syncWithFinder; }
    /// Stores the choice under "syncFavoritesWithFinder", then reloads.
    void setSyncWithFinder(bool sync);
    bool finderAccessDenied() const { return m_finderAccessDenied; }
    void setFinderAccessDenied(bool denied);

    /// Removes the item's folder from the user's list; does nothing while
    /// syncing, as the Finder's list is never edited.
    void remove(const SidebarItem &removed);

    const DirectoryWatcher &finderWatcher() const { return *m_finderWatcher; }
    /// The folder watched for changes of the favorites file: that of the
    /// first file of the reader's sources that is present, else that of
    /// GTK's bookmarks, as a folder URL.
    QUrl finderFolderURL() const;
    /// The files the file manager's favorites are looked for in, in order.
    const QList<FinderFavoritesReader::Source> &finderSources() const { return m_finderSources; }

    static SidebarItem recentsItem();
    /// The folders seeded once: Desktop, Documents, Downloads, the home
    /// folder and /Applications. Desktop, Documents and Downloads are the
    /// desktop's user folders where the user has named them (XDG user dirs),
    /// else the home folder's subfolders of those names.
    static QList<QUrl> defaultFavorites(const QUrl &home);
    /// The symbol for a folder, by its exact path.
    static QString symbol(const QUrl &url, const QUrl &home);

Q_SIGNALS:
    void itemsChanged(const QList<SidebarItem> &items);
    void syncWithFinderChanged(bool sync);
    void finderAccessDeniedChanged(bool denied);

private:
    struct UserBookmark
    {
        QUrl url;
        QByteArray data;
    };

    void setItems(const QList<SidebarItem> &items);
    void seedIfNeeded();
    QList<UserBookmark> loadUserList() const;
    static void saveUserList(const QList<UserBookmark> &list);
    void reload();
    void finderFolderChanged();
    QList<platform::FileStamp> finderStamps() const;
    /// Symbols by path, for the home folder.
    static QHash<QString, QString> symbolTable(const QUrl &home);
    static QString symbol(const QUrl &url, const QHash<QString, QString> &table);
    static SidebarItem item(const QUrl &url, const QString &title,
                            const QHash<QString, QString> &symbols);

    QUrl m_home;
    QList<FinderFavoritesReader::Source> m_finderSources;
    /// The favorites files as they were at the last read; a change of the
    /// watched folder that leaves them alone reloads nothing.
    QList<platform::FileStamp> m_finderStamps;
    QList<SidebarItem> m_items;
    bool m_syncWithFinder{ false };
    bool m_finderAccessDenied{ false };
    std::unique_ptr<DirectoryWatcher> m_finderWatcher;
    QMetaObject::Connection m_cancellable;
};
