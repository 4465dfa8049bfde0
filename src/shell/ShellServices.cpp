/*
 * Fills a ShellServices with closures that lead to the application's shared stores, windows and
 * updater, for the hosts to call when they need them.
 */
#include "ShellServices.h"

#include "AppSettings.h"
#include "FavoritesStore.h"
#include "FileBrowserView.h"
#include "GlobalShortcutName.h"
#include "MiniBrowserView.h"
#include "PreferencesWindowController.h"
#include "RecentsStore.h"
#include "TitlebarMenu.h"
#include "Updater.h"

ShellServices ShellServices::standard()
{
    ShellServices services;
    services.togglePicker = GlobalShortcutName::togglePicker();
    // No parent is passed, so the caller must take ownership, as RootView does by making the view
    // its child. The shared settings are looked up when a browser is made, not when standard()
    // runs.
    services.makeFullBrowser = [](BrowserState &state, DirectoryWatcher &watcher) -> QWidget * {
        return new FileBrowserView(state, watcher, AppSettings::shared());
    };
    services.makeMiniBrowser = [](BrowserState &state, DirectoryWatcher &watcher) -> QWidget * {
        return new MiniBrowserView(state, watcher, FavoritesStore::shared(),
                                   RecentsStore::shared());
    };
    services.makeTitlebarMenu
            = []() -> QWidget * { return new TitlebarMenu(AppSettings::shared()); };
    services.startUpdater = [] { Updater::shared(); };
    services.checkForUpdates = [] { Updater::shared().checkForUpdates(); };
    services.showPreferences = [] { PreferencesWindowController::shared().show(); };
    services.preferencesWindow = [] { return PreferencesWindowController::shared().window(); };
    return services;
}
