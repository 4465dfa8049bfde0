/*
 * Runs the application's shell: it performs the launch, then shows the browser in either a
 * floating panel or a popover, as the popover mode setting says at that moment. Clicks, the global
 * shortcut, reopening, file drags and setting changes end in showPanel or showPopover, which build
 * their host at first use. Both hosts hold their own RootView over one shared BrowserState, so a
 * folder opened through one is the state the other reads. While the popover shows, event monitors
 * decide when it closes. Deferred work goes through the main queue and checks a weak pointer
 * first.
 */
#include "AppDelegate.h"

#include "AppSettings.h"
#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "DraggableStatusButton.h"
#include "PanelPlacement.h"
#include "PickerPanel.h"
#include "ResizeContainerViewController.h"
#include "RootView.h"
#include "SettingsWriteLog.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "desktop/Application.h"
#include "desktop/Symbols.h"
#include "dragdrop/DragHostView.h"
#include "events/KeyCode.h"
#include "files/FileSystem.h"
#include "settings/UserDefaults.h"
#include "windows/Popover.h"
#include "windows/Screen.h"
#include "windows/WindowHints.h"

#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>

using platform::MainQueue;
using platform::NotificationCenter;
using platform::Popover;
using platform::StatusItem;

const QStringList AppDelegate::favoritesKeys{ QStringLiteral("syncFavoritesWithFinder"),
                                              QStringLiteral("userFavoriteBookmarks"),
                                              QStringLiteral("userFavoritesSeeded"),
                                              QStringLiteral("dismissedSyncSuggestion") };

namespace {

AppSettings &settings()
{
    return AppSettings::shared();
}

/// Takes the keyboard focus from every view of the window: the window
/// itself holds it, so no field is being edited and keys reach the key
/// monitors.
void makeFirstResponderNone(QWidget *window)
{
    if (window)
        window->setFocus(Qt::OtherFocusReason);
}

/// Ends the editing of the window's text field when the press lies outside
/// it; the press itself goes on to what it hit.
void endEditingOutside(QWidget *window, const QPointF &location)
{
    // Without a field in editing there is nothing to end, and the focus stays where it is.
    if (!platform::KeyEvent::isEditingText(window))
        return;
    QWidget *field = window->focusWidget();
    // The press is in window coordinates and the field's rect in its own, hence the mapping before
    // the test. A press within the field leaves the editing alone.
    if (field && !field->rect().contains(field->mapFrom(window, location.toPoint())))
        field->clearFocus();
}

} // namespace

AppDelegate::AppDelegate(ShellServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

AppDelegate::~AppDelegate()
{
    // The monitors go first, while the popover they act on still exists. The host pointers are
    // weak, so a host never made, or already destroyed, is null here and deleting it does nothing.
    removePopoverClickMonitor();
    // The hosts are top-level windows of their own; they live as long as
    // the delegate, which lives as long as the run.
    delete m_popover;
    delete m_panel;
}

// Launch

void AppDelegate::applicationDidFinishLaunching()
{
    // Before anything makes the favorites store, which reads the keys the
    // first reset removes.
    resetToFactoryDefaultsIfNeeded();
    installMainMenu();
    if (m_services.startUpdater)
        m_services.startUpdater();
    makeStatusItem();

    QPointer<AppDelegate> self(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(
            DraggableStatusButton::statusItemFileDragEntered(),
            [self](const platform::Notification &) {
                // The show is put off to a later turn of the main queue, out of the drag event's
                // delivery. The flag is set before the show because popoverDidShow reads it to
                // leave out the delayed activation, and clears it again.
                MainQueue::async([self] {
                    if (!self)
                        return;
                    self->m_dragInFlight = true;
                    self->showBrowserInCurrentHost();
                });
            },
            this));
    m_observers.push_back(center.addObserver(
            fileDragDidComplete(),
            [self](const platform::Notification &) {
                // A finished file drag closes the popover and leaves the panel up. The mode and
                // the visibility are read when the queued block runs, so a popover closed in the
                // meantime is left alone.
                MainQueue::async([self] {
                    if (self && settings().popoverMode() && self->m_popover
                        && self->m_popover->isShown())
                        self->m_popover->performClose();
                });
            },
            this));

    // Applies the stored value once by hand; subscribe() brings later changes only. The status
    // item has to exist by now, as the subscribed actions and the show below use it.
    m_statusItem->setVisible(settings().showMenuBarIcon());
    subscribe();

    // A shortcut that can't be registered is logged and the launch goes on: the status item and
    // reopening still bring up the browser.
    const platform::Status registered = platform::Shortcuts::shared().onKeyDown(
            m_services.togglePicker,
            [self] {
                if (self)
                    self->toggleFromHotkey();
            },
            this);
    if (!registered)
        platform::log(QStringLiteral("[Quaddle] the global shortcut is not held: %1")
                              .arg(registered.error()));

    showBrowserInCurrentHost();
}

// Each reset is guarded by its own marker and so runs on the first launch that lacks it. The
// marker is written after the reset's work, so a launch cut short in between does the work again
// next time. Repeating is harmless, as the steps remove keys or write a default. Write results are
// handed to SettingsWriteLog and don't stop the sequence.
void AppDelegate::resetToFactoryDefaultsIfNeeded()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!defaults.boolForKey(factoryResetMarkerV1)) {
        for (const QString &key : favoritesKeys)
            SettingsWriteLog::report(defaults.remove(key));
        SettingsWriteLog::report(defaults.setBool(factoryResetMarkerV1, true));
    }
    if (!defaults.boolForKey(factoryResetMarkerV3)) {
        const platform::Shortcuts::Name &name = m_services.togglePicker;
        // The stored shortcut is removed before the default is set, so an earlier choice of the
        // user doesn't outlive this reset. This has to come before the launch registers the
        // shortcut's action.
        SettingsWriteLog::report(
                defaults.remove(platform::Shortcuts::userDefaultsKey(name.rawValue)));
        SettingsWriteLog::report(
                platform::Shortcuts::shared().setShortcut(name.defaultShortcut, name));
        SettingsWriteLog::report(defaults.setBool(factoryResetMarkerV3, true));
    }
}

void AppDelegate::installMainMenu()
{
    platform::Application::shared().installMainMenu();
}

void AppDelegate::makeStatusItem()
{
    // The item is made before the button, which takes a reference to it. The members are declared
    // in the same order, so the button is also destroyed before the item it refers to.
    m_statusItem = StatusItem::create();
    m_statusItem->setImage(platform::Symbols::icon(QStringLiteral("folder")));
    m_statusItem->setToolTip(QStringLiteral("Quaddle"));
    connect(m_statusItem.get(), &StatusItem::clicked, this,
            [this](StatusItem::Button button) { toggle(button); });
    // A popover shown before the tray placed the icon (at launch) moves under
    // the icon once it is there.
    connect(m_statusItem.get(), &StatusItem::geometryChanged, this, [this] {
        if (m_popover && m_popover->isShown())
            m_popover->showRelativeTo(m_statusItem->anchorRect(), Popover::Edge::bottom);
    });
    m_statusButton = std::make_unique<DraggableStatusButton>(*m_statusItem);
}

void AppDelegate::subscribe()
{
    // Each change reaches the delegate on a later turn of the main queue;
    // the values it was made with are not delivered.
    QPointer<AppDelegate> self(this);
    // Wraps an action so that it runs on the main queue with the delegate as its argument, or not
    // at all if the delegate is gone by then. The action is moved into the queued block, so it
    // must not hold references to locals of the signal handler.
    const auto later = [self](std::function<void(AppDelegate &)> action) {
        MainQueue::async([self, action = std::move(action)] {
            if (self)
                action(*self);
        });
    };
    AppSettings &shared = settings();
    // The new value travels with the queued action here. The mode change below carries none:
    // swapPresentation reads the setting when it runs, so two quick switches both act on the final
    // mode.
    connect(&shared, &AppSettings::showMenuBarIconChanged, this, [later](bool show) {
        later([show](AppDelegate &delegate) { delegate.m_statusItem->setVisible(show); });
    });
    connect(&shared, &AppSettings::popoverModeChanged, this,
            [later] { later([](AppDelegate &delegate) { delegate.swapPresentation(); }); });
    connect(&shared, &AppSettings::showInDockChanged, this, [later](bool show) {
        later([show](AppDelegate &delegate) { delegate.applyDockVisibility(show); });
    });
    m_observers.push_back(NotificationCenter::workspaceCenter().addObserver(
            platform::Application::activeSpaceDidChangeNotification,
            [later](const platform::Notification &) {
                later([](AppDelegate &delegate) {
                    // Brings the panel up again after a change of workspace, just when the
                    // application has its Dock presence and the panel is already visible; a hidden
                    // panel stays hidden.
                    if (settings().showInDock() && delegate.m_panel
                        && delegate.m_panel->isVisible())
                        delegate.m_panel->raise();
                });
            },
            this));
    connect(&shared, &AppSettings::miniModeChanged, this, [later] {
        later([](AppDelegate &delegate) {
            delegate.updatePopoverSize();
            delegate.refreshResizeHandleVisibility();
        });
    });
}

// Changes the activation policy and then restores the windows that were up. The list has to be
// taken before the change, so that it holds what the user saw. Popup windows such as open menus
// are left out. The pointers are weak because a window may be destroyed while the policy changes
// or the application activates.
void AppDelegate::applyDockVisibility(bool show)
{
    QList<QPointer<QWidget>> visible;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup)
            visible.append(window);
    }
    platform::Application &application = platform::Application::shared();
    application.setActivationPolicy(show ? platform::Application::ActivationPolicy::regular
                                         : platform::Application::ActivationPolicy::accessory);
    if (show)
        application.activate();
    for (const QPointer<QWidget> &window : visible) {
        if (window)
            window->raise();
    }
    // The popover hangs from the status item and never has a taskbar entry.
    if (m_popover)
        platform::WindowHints::setSkipTaskbar(m_popover, true);
}

// The argument is ignored: the browser is shown whether or not other windows are visible, and true
// is returned in both cases.
bool AppDelegate::applicationShouldHandleReopen(bool)
{
    showBrowserInCurrentHost();
    return true;
}

void AppDelegate::application(const QList<QUrl> &urls)
{
    BrowserState &state = BrowserState::shared();
    for (const QUrl &given : urls) {
        if (!given.isLocalFile())
            continue;
        // The URL is standardized before the lookup, so that the existence test, the folder and
        // the selection all work from the same path.
        const QUrl url = platform::FileURL::standardized(given);
        const auto values = platform::FileSystem::resourceValues(url);
        if (!values)
            continue;
        const QString path = platform::FileURL::path(url);
        if (values->isDirectory) {
            // A folder is entered itself, not selected in its parent. For a list of several items
            // the state is moved once per item, so the last existing one decides where the browser
            // stands.
            state.navigate(platform::FileURL::folderURL(path));
            continue;
        }
        // The folder comes first and the selection second: /docs/a.txt moves the browser to /docs,
        // then selects a.txt in it.
        state.navigate(platform::FileURL::parentFolder(url));
        state.selectSingle(QUrl::fromLocalFile(path));
    }
    // Reached also when the list is empty or each URL was skipped; the browser then shows what it
    // had.
    showBrowserInCurrentHost();
}

// Status item, shortcut and presentation

void AppDelegate::showBrowserInCurrentHost()
{
    // With neither an item nor the cursor to go by, the panel comes up where it last was.
    if (settings().popoverMode())
        showPopover(m_statusItem.get());
    else
        showPanel(nullptr, false);
}

// Closes both hosts, not just the current mode's, so one left over from the other mode can't stay
// behind. A host not yet made is skipped rather than built.
void AppDelegate::hideBothHosts()
{
    if (m_panel)
        m_panel->orderOut();
    if (m_popover)
        m_popover->performClose();
}

// Looks at the current mode's host alone. A panel still up in popover mode counts as not visible,
// so the next toggle shows the popover.
bool AppDelegate::isPresentationVisible() const
{
    if (settings().popoverMode())
        return m_popover && m_popover->isShown();
    return m_panel && m_panel->isVisible();
}

void AppDelegate::toggle(StatusItem::Button button)
{
    // The right button opens the menu and leaves the browser as it is, shown or hidden; other
    // buttons toggle it.
    if (button == StatusItem::Button::right) {
        showMenu();
        return;
    }
    if (isPresentationVisible()) {
        hideBothHosts();
        return;
    }
    // The icon was clicked, so the panel is placed under it, unlike the shortcut's path, which has
    // no icon to go by.
    if (settings().popoverMode())
        showPopover(m_statusItem.get());
    else
        showPanel(m_statusItem.get(), false);
}

// The same toggle as a click's, except for the panel's place: at the cursor if that setting is on,
// else where it was. The popover hangs from the status item in both cases.
void AppDelegate::toggleFromHotkey()
{
    if (isPresentationVisible()) {
        hideBothHosts();
        return;
    }
    if (settings().popoverMode())
        showPopover(m_statusItem.get());
    else
        showPanel(nullptr, settings().showWindowAtCursorOnHotkey());
}

void AppDelegate::showMenu()
{
    if (!m_statusItem)
        return;
    QMenu menu;
    QAction *preferences = menu.addAction(QStringLiteral("Preferences…"));
    preferences->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(preferences, &QAction::triggered, this, &AppDelegate::openPreferencesMenuAction);
    QAction *updates = menu.addAction(QStringLiteral("Check for Updates…"));
    connect(updates, &QAction::triggered, this, &AppDelegate::checkForUpdatesMenuAction);
    menu.addSeparator();
    QAction *quit = menu.addAction(QStringLiteral("Quit Quaddle"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, [] { platform::Application::shared().terminate(); });
    m_statusItem->popUpMenu(menu);
}

void AppDelegate::openPreferencesMenuAction()
{
    // The service is an optional callback; without one the menu entry does nothing. The same holds
    // for the update check.
    if (m_services.showPreferences)
        m_services.showPreferences();
}

void AppDelegate::checkForUpdatesMenuAction()
{
    if (m_services.checkForUpdates)
        m_services.checkForUpdates();
}

// The setting has already changed when this runs, so the mode read here is the new one and the
// host to put away is the other. The old host is hidden before the new one shows, so the two are
// not up together. It shows the browser even if it was hidden before the switch.
void AppDelegate::swapPresentation()
{
    if (settings().popoverMode()) {
        if (m_panel)
            m_panel->orderOut();
        showPopover(m_statusItem.get());
    } else {
        if (m_popover)
            m_popover->performClose();
        showPanel(m_statusItem.get(), false);
    }
}

// The panel

PickerPanel &AppDelegate::ensurePanel()
{
    // Built at first use and kept afterwards, as hiding doesn't delete it. The pointer is weak, so
    // a panel destroyed elsewhere would be built anew here instead of being used.
    if (!m_panel) {
        m_panel = new PickerPanel(settings(), platform::UserDefaults::standard());
        // The panel carries the title-bar menu in its own title row.
        m_panel->setContentView(new RootView(BrowserState::shared(), DirectoryWatcher::shared(),
                                             settings(), m_services));
    }
    return *m_panel;
}

void AppDelegate::showPanel(StatusItem *relativeTo, bool atCursor)
{
    PickerPanel &panel = ensurePanel();
    // The frame's size is used, title bar included where the window system draws one, since the
    // origin is that of the whole frame.
    const QSizeF size = panel.frameGeometry().size();
    std::optional<QPointF> origin;
    // The cursor wins over the status item when both are given. With neither the origin stays
    // empty and the panel isn't moved.
    if (atCursor)
        origin = originAtCursor(size);
    else if (relativeTo)
        origin = computePanelOrigin(relativeTo, size);
    if (origin)
        panel.move(platform::Screen::fromYUp(QRectF(*origin, size)).topLeft().toPoint());
    panel.makeKeyAndOrderFront();
    // No view of the browser holds the focus when the panel comes up, also
    // not one the window's activation gives it a turn later.
    makeFirstResponderNone(&panel);
    QPointer<PickerPanel> shown(&panel);
    MainQueue::async([shown] { makeFirstResponderNone(shown); });
}

QPointF AppDelegate::originAtCursor(const QSizeF &size) const
{
    // Qt's cursor position grows downwards, while PanelPlacement works with y growing upwards, so
    // it is converted on the way in and showPanel converts the result back.
    return PanelPlacement::originAtCursor(size, platform::Screen::toYUp(QPointF(QCursor::pos())),
                                          PanelPlacement::displays());
}

QPointF AppDelegate::computePanelOrigin(const StatusItem *button, const QSizeF &size) const
{
    std::optional<QRectF> icon;
    // Without a button the icon stays empty, and the choice of a place is left to PanelPlacement.
    if (button)
        icon = platform::Screen::toYUp(QRectF(button->anchorRect()));
    return PanelPlacement::originUnderIcon(size, icon, PanelPlacement::displays());
}

// The popover

Popover *AppDelegate::makePopover()
{
    // With application-defined behavior the closing rules are this class's own: the monitors that
    // popoverDidShow installs. The popover gets no parent, so the destructor deletes it.
    auto *popover = new Popover(Popover::Behavior::applicationDefined);
    popover->setObjectName(QStringLiteral("QuaddlePopover"));
    auto *root = new RootView(BrowserState::shared(), DirectoryWatcher::shared(), settings(),
                              m_services);
    m_popoverContent = new ResizeContainerViewController(root, settings());
    popover->setContentWidget(m_popoverContent);
    // The signals are connected before the popover is first shown, so that the first didShow
    // already installs the monitors and sets the focus.
    connect(m_popoverContent, &ResizeContainerViewController::resizeRequested, this,
            &AppDelegate::applyResizedPopoverSize);
    connect(popover, &Popover::didShow, this, &AppDelegate::popoverDidShow);
    connect(popover, &Popover::didClose, this, &AppDelegate::popoverDidClose);
    return popover;
}

void AppDelegate::showPopover(StatusItem *relativeTo)
{
    StatusItem *anchor = relativeTo ? relativeTo : m_statusItem.get();
    // There is nothing to hang the popover from without a status item, so the panel stands in for
    // it.
    if (!anchor) {
        showPanel(nullptr, false);
        return;
    }
    if (!m_popover)
        m_popover = makePopover();
    // The stored size is applied before the show, so the popover is placed under the icon with its
    // final size.
    updatePopoverSize();
    m_popover->showRelativeTo(anchor->anchorRect(), Popover::Edge::bottom);
}

// Finishes what can be done only once the popover is on screen: monitors, taskbar hint and focus.
// The focus is asked for at once, again on a later turn of the main queue, and a last time after
// kFocusStepDelay by runFocusStep.
void AppDelegate::popoverDidShow()
{
    installPopoverClickMonitor();
    // Shown after the application gave it the taskbar entry of its policy.
    platform::WindowHints::setSkipTaskbar(m_popover, true);
    const auto focus = [](Popover *popover, QWidget *content) {
        if (!popover)
            return;
        popover->raise();
        popover->activateWindow();
        // The content widget takes the focus itself, not a field inside it, so no text editing
        // starts just because the popover opened.
        if (content)
            content->setFocus(Qt::OtherFocusReason);
    };
    focus(m_popover, m_popoverContent);
    QPointer<AppDelegate> self(this);
    // The lambda takes the popover and its content anew from the delegate, as either may be gone
    // by the time the block runs.
    MainQueue::async([self, focus] {
        if (self)
            focus(self->m_popover, self->m_popoverContent);
    });
    // During a file drag the delayed activation is left out. The flag holds for this one show: it
    // is cleared below, so the next show gets the step again.
    if (!m_dragInFlight) {
        MainQueue::asyncAfter(kFocusStepDelay, [self] {
            if (self)
                self->runFocusStep();
        });
    }
    m_dragInFlight = false;
    refreshResizeHandleVisibility();
}

void AppDelegate::runFocusStep()
{
    // The window manager may have handed the focus back to the application
    // that was active, which still held it when the popover was mapped: a
    // second request, a moment later, keeps it with the popover.
    if (!m_popover || !m_popover->isShown())
        return;
    // Counts steps that went through to an activation; one that finds the popover already closed
    // returns above and isn't counted.
    ++m_focusSteps;
    m_popover->activateWindow();
}

void AppDelegate::popoverDidClose()
{
    removePopoverClickMonitor();
}

void AppDelegate::installPopoverClickMonitor()
{
    // Removes what an earlier show left, so a second didShow without a close between them doesn't
    // install a second set of monitors.
    removePopoverClickMonitor();
    QPointer<AppDelegate> self(this);
    m_popoverClickMonitor = platform::EventMonitors::addLocalLeftMouseDownMonitor(
            [self](const platform::MouseEvent &event) -> std::optional<platform::MouseEvent> {
                if (self)
                    self->handlePopoverClick(event);
                // The event is handed on unchanged, so the press still reaches what it hit, even
                // if it has just closed the popover.
                return event;
            },
            this);
    m_popoverEscapeMonitor = platform::EventMonitors::addLocalKeyDownMonitor(
            [self](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                if (!self || event.keyCode() != platform::KeyCode::escape || !self->m_popover
                    || !self->m_popover->isShown())
                    return event;
                // A field being edited takes Escape itself.
                if (platform::KeyEvent::isEditingText(self->m_popover))
                    return event;
                self->m_popover->performClose();
                // Returning nothing consumes the key: the Escape that closed the popover goes no
                // further. The paths above return the event and let it through.
                return std::nullopt;
            },
            this);
    m_popoverGlobalClickMonitor = platform::EventMonitors::addGlobalLeftMouseDownMonitor(
            [self](const platform::MouseEvent &) {
                // The close is queued rather than made inside the monitor, and the setting and
                // visibility are read when it runs, as a click on the status item may have closed
                // the popover by then.
                MainQueue::async([self] {
                    if (self && settings().closePopoverOnOutsideClick() && self->m_popover
                        && self->m_popover->isShown())
                        self->m_popover->performClose();
                });
            },
            this);
}

// Goes over the addresses of the three tokens, so that resetting empties the members themselves.
// An empty token is skipped, which makes it harmless to call this twice, as a close followed by
// the destructor does.
void AppDelegate::removePopoverClickMonitor()
{
    for (auto *token :
         { &m_popoverClickMonitor, &m_popoverEscapeMonitor, &m_popoverGlobalClickMonitor }) {
        if (*token)
            platform::EventMonitors::removeMonitor(**token);
        token->reset();
    }
}

// The event's position is relative to its window, the icon's geometry to the screen, so the
// position is mapped before the test. An empty geometry counts as no hit, as does an event without
// a window.
bool AppDelegate::isStatusItemClick(const platform::MouseEvent &event) const
{
    if (!m_statusItem || !event.window)
        return false;
    const QRect icon = m_statusItem->geometry();
    return !icon.isEmpty() && icon.contains(event.window->mapToGlobal(event.location.toPoint()));
}

// Sorts a press into two cases. In another window of the application it closes the popover, if the
// setting says so and the window isn't one of those kept. In the popover itself it ends the
// editing of a field outside the press. With the setting off, a press in another window does
// nothing.
void AppDelegate::handlePopoverClick(const platform::MouseEvent &event)
{
    if (!m_popover || !m_popover->isShown())
        return;
    QWidget *popoverWindow = m_popover;
    QWidget *window = event.window;
    if (settings().closePopoverOnOutsideClick() && window && window != popoverWindow) {
        // The status item's own click toggles the popover itself; menus
        // (the item's, the browser's) and the popovers the browser opens
        // belong to it; the visible preferences window is where the user
        // changes what the popover shows.
        QWidget *preferences
                = m_services.preferencesWindow ? m_services.preferencesWindow() : nullptr;
        // The preferences window is compared by pointer and must also be visible; without the
        // service, or without a window from it, this part is false.
        const bool kept = isStatusItemClick(event) || window->windowType() == Qt::Popup
                          || (preferences && preferences == window && preferences->isVisible());
        if (!kept)
            m_popover->performClose();
        return;
    }
    if (window == popoverWindow)
        endEditingOutside(popoverWindow, event.location);
}

// The popover's size

QSizeF AppDelegate::clampedPopoverSize(const QSizeF &size)
{
    return { std::min(std::max(size.width(), kPopoverMinimumSize.width()),
                      kPopoverMaximumSize.width()),
             std::min(std::max(size.height(), kPopoverMinimumSize.height()),
                      kPopoverMaximumSize.height()) };
}

void AppDelegate::updatePopoverSize()
{
    if (!m_popover)
        return;
    // The stored size may lie outside the limits and is clamped at each use: a stored 0 by 0 gives
    // 280 by 300. It is clamped first and then rounded to whole pixels.
    const QSize size = clampedPopoverSize({ settings().popoverWidth(), settings().popoverHeight() })
                               .toSize();
    m_popover->setContentSize(size);
    m_popoverContent->setPreferredContentSize(size);
}

void AppDelegate::refreshResizeHandleVisibility()
{
    if (m_popover && m_popoverContent)
        m_popoverContent->setHandlesHidden(!settings().popoverMode());
}

// Like updatePopoverSize, but from the grip's size, and it stores the result. A late request after
// a switch to the panel is dropped, so it can't change the stored popover size.
void AppDelegate::applyResizedPopoverSize(const QSizeF &wanted)
{
    if (!m_popover || !settings().popoverMode())
        return;
    const QSizeF size = clampedPopoverSize(wanted);
    m_popover->setContentSize(size.toSize());
    m_popoverContent->setPreferredContentSize(size.toSize());
    // The clamped size is stored unrounded, while the popover got whole pixels: a width of 400.6
    // shows as 401 and is passed to the settings as 400.6.
    settings().setPopoverWidth(size.width());
    settings().setPopoverHeight(size.height());
}
