#pragma once

#include "desktop/Shortcuts.h"

#include <functional>

class BrowserState;
class DirectoryWatcher;
class QWidget;

/// What the application delegate and the root view call in the rest of the
/// application: the browser views they host, the title-bar menu, the
/// preferences window and the updater, and the name of the one global
/// shortcut. The application takes standard(); tests hand in their own, so
/// that the hosts can be driven without the real window, dialogs or update
/// check. An empty function does nothing (or makes nothing).
struct ShellServices
{
    /// The global shortcut that shows and hides the browser.
    platform::Shortcuts::Name togglePicker;

    /// The full browser and the mini browser, made for one host from its
    /// browser state and watcher.
    using BrowserFactory = std::function<QWidget *(BrowserState &, DirectoryWatcher &)>;
    BrowserFactory makeFullBrowser;
    BrowserFactory makeMiniBrowser;
    /// The title-bar menu of the popover's title row (the panel makes its
    /// own).
    std::function<QWidget *()> makeTitlebarMenu;

    /// Starts the software-update component (once, at launch).
    std::function<void()> startUpdater;
    std::function<void()> checkForUpdates;

    std::function<void()> showPreferences;
    /// The preferences window, when it has been made.
    std::function<QWidget *()> preferencesWindow;

    /// The application's own.
    static ShellServices standard();
};
