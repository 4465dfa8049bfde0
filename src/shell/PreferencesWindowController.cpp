/*
 * Makes the preferences window on demand, with the tab toolbar above the view, and brings it to
 * the front. The toolbar and the view never call each other: a toolbar choice goes into the shared
 * selection, whose signal makes the view change its page. Later calls to show() reuse the window,
 * and with it the state of its controls.
 */
#include "PreferencesWindowController.h"

#include "AppSettings.h"
#include "CLIInstallRow.h"
#include "FavoritesStore.h"
#include "PreferencesTabSelection.h"
#include "PreferencesView.h"
#include "PrefsToolbarDelegate.h"
#include "core/SharedInstance.h"
#include "desktop/Shortcuts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

PreferencesWindowController &PreferencesWindowController::shared()
{
    // Made after the stores it refers to, so it goes before them.
    return platform::SharedInstance<PreferencesWindowController>::get([] {
        return new PreferencesWindowController(
                FavoritesStore::shared(), AppSettings::shared(), PreferencesTabSelection::shared(),
                platform::Shortcuts::shared(), CLIInstallRow::defaultLinkPath);
    });
}

PreferencesWindowController::PreferencesWindowController(FavoritesStore &favorites,
                                                         AppSettings &settings,
                                                         PreferencesTabSelection &selection,
                                                         platform::Shortcuts &shortcuts,
                                                         QString linkPath, QObject *parent)
    : QObject(parent)
    , m_favorites(favorites)
    , m_settings(settings)
    , m_selection(selection)
    , m_shortcuts(shortcuts)
    , m_linkPath(std::move(linkPath))
{}

// The window has no parent, so it is deleted here; if it was never made the pointer is null and
// nothing happens. This runs before the members are destroyed, so the toolbar goes before the
// delegate its actions call.
PreferencesWindowController::~PreferencesWindowController()
{
    delete m_window;
}

void PreferencesWindowController::show()
{
    // The QPointer turns null if the window is destroyed, in which case the next call builds a new
    // one.
    if (!m_window) {
        // Titled and closable only; above the floating panel.
        m_window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint
                                                | Qt::WindowStaysOnTopHint);
        m_window->setObjectName(QStringLiteral("PreferencesWindow"));
        m_window->setWindowTitle(title);
        // Keeps this window from counting when Qt decides whether the last window has closed and
        // the application should quit.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Holds the window at the size its toolbar and view ask for, so the user can't resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_toolbarDelegate = std::make_unique<PrefsToolbarDelegate>(m_selection);
        layout->addWidget(m_toolbarDelegate->makeToolbar(QStringLiteral("general"), m_window));
        m_view = new PreferencesView(m_favorites, m_settings, m_selection, m_shortcuts, m_linkPath,
                                     m_window);
        layout->addWidget(m_view);
        // Must come before the centering, which works from the window's size. On an available area
        // 1920 wide starting at 0, a frame 480 wide gets its left edge at 720.
        m_window->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    // show() does nothing for a window that is already visible, so raising and activating bring an
    // open one forward.
    m_window->raise();
    m_window->activateWindow();
}
