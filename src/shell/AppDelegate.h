#pragma once

#include "PickerPanel.h"
#include "ResizeContainerViewController.h"
#include "ShellServices.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "desktop/StatusItem.h"
#include "events/EventMonitors.h"
#include "windows/Popover.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class DraggableStatusButton;

/// The application's delegate: the launch sequence with its one-time
/// resets, the status item and the global shortcut, the two hosts of the
/// browser (the floating panel and the popover under the status item) with
/// their placement, monitors and sizes, and the way in for URLs handed to
/// the application and for opening it again. It takes the shared settings,
/// browser state, user defaults, shortcuts and application.
///
/// Main thread only. Every subscription, observer, monitor and shortcut
/// action it makes holds it weakly.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString factoryResetMarkerV1 = QStringLiteral("factoryResetMarker_v1");
    static inline const QString factoryResetMarkerV3 = QStringLiteral("factoryResetMarker_v3");
    /// The keys the first reset removes: the favorites' stored state and the
    /// sidebar's suggestion flag.
    static const QStringList favoritesKeys;

    /// The popover's content size lies within these.
    static constexpr QSizeF kPopoverMinimumSize{ 280, 300 };
    static constexpr QSizeF kPopoverMaximumSize{ 1400, 1000 };
    /// How long after the popover shows the focus step runs.
    static constexpr platform::Duration kFocusStepDelay{ 50 };

    explicit AppDelegate(ShellServices services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Launch and the application's ways in.

    /// The launch sequence, once the event loop runs.
    void applicationDidFinishLaunching();
    /// Nothing is saved at the end: every setting is stored as it changes.
    void applicationWillTerminate() {}
    /// The application was opened again: shows the browser; true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    /// Opens the URLs handed to the application, in order: the browser goes
    /// to each existing item's folder (a file's folder with the file
    /// selected), skipping what does not exist; then it is shown, once.
    void application(const QList<QUrl> &urls);

    // Status item, shortcut and hosts.

    /// The status item's click.
    void toggle(platform::StatusItem::Button button);
    /// The global shortcut's action.
    void toggleFromHotkey();
    /// Whether the browser shows in the host of the current mode.
    bool isPresentationVisible() const;
    /// Moves the browser to the host of the current mode and shows it there.
    void swapPresentation();
    void openPreferencesMenuAction();
    void checkForUpdatesMenuAction();

    /// Shows the panel, placed at the cursor, or under the status item when
    /// one is given, or where it was.
    void showPanel(platform::StatusItem *relativeTo, bool atCursor);
    /// y-up origins for a panel frame of the size.
    QPointF originAtCursor(const QSizeF &size) const;
    QPointF computePanelOrigin(const platform::StatusItem *button, const QSizeF &size) const;

    /// Shows the popover under the status item (the given one, else the
    /// delegate's own); the panel instead when there is none.
    void showPopover(platform::StatusItem *relativeTo);
    /// The popover's content size applied from the stored size, within the
    /// limits; nothing is stored.
    void updatePopoverSize();
    /// The grips show exactly in popover mode.
    void refreshResizeHandleVisibility();
    /// A grip's request: in popover mode, the size within the limits is
    /// applied and stored.
    void applyResizedPopoverSize(const QSizeF &wanted);
    /// The rule for a left-mouse-down in any window of the application while
    /// the popover shows.
    void handlePopoverClick(const platform::MouseEvent &event);
    void installPopoverClickMonitor();
    void removePopoverClickMonitor();

    // What there is.

    platform::StatusItem *statusItem() const { return m_statusItem.get(); }
    PickerPanel *panel() const { return m_panel; }
    platform::Popover *popover() const { return m_popover; }
    ResizeContainerViewController *popoverContent() const { return m_popoverContent; }
    bool dragInFlight() const { return m_dragInFlight; }
    /// Whether the popover's monitors are installed.
    bool hasPopoverMonitors() const { return m_popoverClickMonitor.has_value(); }
    /// How often the focus step ran after the popover showed.
    int focusStepCount() const { return m_focusSteps; }

    /// The popover's size limits applied: each side raised to its minimum,
    /// then lowered to its maximum.
    static QSizeF clampedPopoverSize(const QSizeF &size);

private:
    void resetToFactoryDefaultsIfNeeded();
    void installMainMenu();
    void makeStatusItem();
    void subscribe();
    void applyDockVisibility(bool show);
    void showBrowserInCurrentHost();
    void hideBothHosts();
    void showMenu();

    PickerPanel &ensurePanel();
    platform::Popover *makePopover();
    void popoverDidShow();
    void popoverDidClose();
    void runFocusStep();
    /// Where a click on the status item lands, to tell it from others.
    bool isStatusItemClick(const platform::MouseEvent &event) const;

    ShellServices m_services;
    std::unique_ptr<platform::StatusItem> m_statusItem;
    std::unique_ptr<DraggableStatusButton> m_statusButton;
    QPointer<PickerPanel> m_panel;
    QPointer<platform::Popover> m_popover;
    QPointer<ResizeContainerViewController> m_popoverContent;
    std::optional<platform::EventMonitorToken> m_popoverClickMonitor;
    std::vector<platform::ObserverToken> m_observers;
    bool m_dragInFlight{ false };
    std::optional<platform::EventMonitorToken> m_popoverGlobalClickMonitor;
    std::optional<platform::EventMonitorToken> m_popoverEscapeMonitor;
    int m_focusSteps{ 0 };
};
