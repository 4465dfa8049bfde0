#include "ShellServices.h"

#include "AppSettings.h"
#include "GlobalShortcutName.h"
#include "PreferencesWindowController.h"
#include "TitlebarMenu.h"
#include "Updater.h"

ShellServices ShellServices::standard()
{
    ShellServices services;
    services.togglePicker = GlobalShortcutName::togglePicker();
    services.makeTitlebarMenu
            = []() -> QWidget * { return new TitlebarMenu(AppSettings::shared()); };
    services.startUpdater = [] { Updater::shared(); };
    services.checkForUpdates = [] { Updater::shared().checkForUpdates(); };
    services.showPreferences = [] { PreferencesWindowController::shared().show(); };
    services.preferencesWindow = [] { return PreferencesWindowController::shared().window(); };
    return services;
}
