#pragma once

#include <QUrl>

class DirectoryWatcher;
class RecentsStore;

/// What a browser does whenever it comes on screen and whenever its
/// location changes: the Recents location stops the shared watcher and
/// starts the Recents query (which then keeps running); any other location
/// is watched. Nothing is undone when the browser leaves the screen.
class LocationSwitch
{
public:
    LocationSwitch() = delete;

    static void apply(const QUrl &location, DirectoryWatcher &watcher, RecentsStore &recents);
};
