/*
 * Hosts an application delegate in a test and lets the test drive it by hand. A test calls
 * launch(), which builds the delegate from services(), then acts through the fake tray, the hot
 * keys or the settings and reads the result from panelShown() and popoverShown(). Work put off on
 * the clock happens when the test calls runPending() on m_clock. The service callbacks capture the
 * fixture and write to its counters, so the delegate must not outlive it.
 */
#pragma once

#include "AppDelegate.h"
#include "AppSettings.h"
#include "BrowserState.h"
#include "ShellServices.h"
#include "desktop/Keyboard.h"
#include "events/KeyCode.h"
#include "testing/FakeGlobalHotKeys.h"
#include "testing/FakeStatusItem.h"
#include "testing/ManualClock.h"
#include "windows/Popover.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

/// The application delegate on the offscreen platform, with fakes for the
/// tray and the global hot keys, virtual time, and services that record
/// what is asked of the preferences window and the updater. The browsers
/// it hosts are small stand-ins with one text field.
class ShellFixture : public ::testing::Test
{
protected:
    static platform::Shortcut defaultShortcut()
    {
        return { platform::KeyCode::p, platform::ModifierFlag::control
                                               | platform::ModifierFlag::option
                                               | platform::ModifierFlag::command };
    }

    ShellServices services()
    {
        ShellServices made;
        made.togglePicker = { QStringLiteral("togglePicker"), defaultShortcut() };
        const auto browser = [this](const char *name) {
            // Keeps the bare pointer to the name, which holds because both callers pass string
            // literals. The view has no parent here; whoever calls the factory takes it over.
            return [this, name](BrowserState &, DirectoryWatcher &) -> QWidget * {
                auto *view = new QWidget;
                view->setObjectName(QString::fromLatin1(name));
                auto *layout = new QVBoxLayout(view);
                auto *field = new QLineEdit(view);
                field->setObjectName(QStringLiteral("field"));
                layout->addWidget(field);
                layout->addStretch(1);
                ++m_browsersMade;
                return view;
            };
        };
        made.makeFullBrowser = browser("full");
        made.makeMiniBrowser = browser("mini");
        made.startUpdater = [this] {
            ++m_updaterStarts;
            // Calling an empty std::function throws, and most tests may leave this hook unset.
            if (m_onUpdaterStart)
                m_onUpdaterStart();
        };
        made.checkForUpdates = [this] { ++m_updateChecks; };
        made.showPreferences = [this] {
            ++m_preferencesShown;
            preferencesWindow().show();
        };
        made.preferencesWindow = [this]() -> QWidget * { return m_preferences; };
        return made;
    }

    // Made on first use, and again if the earlier window was deleted, since the QPointer then
    // reads as null.
    QWidget &preferencesWindow()
    {
        if (!m_preferences) {
            m_preferences = new QWidget;
            m_preferences->setWindowTitle(QStringLiteral("Quaddle Preferences"));
            m_preferences->resize(480, 360);
        }
        return *m_preferences;
    }

    void TearDown() override
    {
        // The delegate goes first, while the window and the counters its callbacks reach still
        // exist. Deleting a null m_preferences does nothing.
        m_delegate.reset();
        delete m_preferences;
    }

    AppDelegate &launch()
    {
        // A second launch() builds the new delegate before the old one is destroyed. Reset
        // m_delegate first where the two must not overlap.
        m_delegate = std::make_unique<AppDelegate>(services());
        m_delegate->applicationDidFinishLaunching();
        m_clock.runPending();
        return *m_delegate;
    }

    AppDelegate &delegate() { return *m_delegate; }
    // The cast is unchecked: it needs a launched delegate whose status item is the fake one.
    platform::FakeStatusItem &tray()
    {
        auto *item = static_cast<platform::FakeStatusItem *>(m_delegate->statusItem());
        return *item;
    }
    AppSettings &settings() { return AppSettings::shared(); }

    // Needs a launched delegate; only the host itself may be missing, which counts as not shown.
    bool panelShown() const { return m_delegate->panel() && m_delegate->panel()->isVisible(); }
    bool popoverShown() const { return m_delegate->popover() && m_delegate->popover()->isShown(); }

    /// The stand-in browser's text field inside a host window.
    static QLineEdit *field(QWidget *host) { return host->findChild<QLineEdit *>("field"); }

    /// A press of the left button in the window, as the window system
    /// delivers it.
    static void pressIn(QWidget *window, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(window->windowHandle()) << "the window is shown";
        // A negative x stands for the centre of the window, so the default point (-1, -1) presses
        // there.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {},
                          at.x() < 0 ? window->rect().center() : at);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                            at.x() < 0 ? window->rect().center() : at);
    }

    // The clock and the fakes are declared before the delegate, so they are constructed earlier
    // and destroyed later than it.
    platform::ManualClock m_clock;
    platform::FakeStatusBar m_statusBar;
    platform::FakeGlobalHotKeys m_hotKeys;
    std::unique_ptr<AppDelegate> m_delegate;
    QPointer<QWidget> m_preferences;
    std::function<void()> m_onUpdaterStart;
    int m_browsersMade{ 0 };
    int m_updaterStarts{ 0 };
    int m_updateChecks{ 0 };
    int m_preferencesShown{ 0 };
};
