/*
 * Keeps no state: a call compares the location with the Recents URL and acts on the objects passed
 * in.
 */
#include "LocationSwitch.h"

#include "DirectoryWatcher.h"
#include "RecentsStore.h"
#include "SmartFolders.h"

void LocationSwitch::apply(const QUrl &location, DirectoryWatcher &watcher, RecentsStore &recents)
{
    if (location == SmartFolders::recents()) {
        watcher.stop();
        recents.start();
        return;
    }
    watcher.watch(location);
}
