#pragma once

#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "PickerPanel.h"
#include "QtPrinters.h"
#include "TestDir.h"
#include "desktop/DesktopNames.h"
#include "desktop/Keyboard.h"
#include "events/EventMonitors.h"
#include "testing/FakeKeyboard.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"
#include "views/ItemCell.h"
#include "views/VirtualItemView.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

/// A listing's world: a real folder, virtual time, a browser state and a
/// watcher of the test's own, and the browser's floating panel that hosts
/// the listing and receives real key and mouse events. The workspace is a
/// recording fake, so nothing is opened or revealed.
class ListingFixture : public testing::Test
{
protected:
    ListingFixture()
        : m_state(m_dir.url())
    {
        m_panel.resize(420, 320);
        auto *layout = new QVBoxLayout(&m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    ~ListingFixture() override
    {
        removeSpy();
        m_panel.hide();
    }

    /// Puts the view into the panel and shows it.
    template<typename View>
    View *host(View *view)
    {
        m_panel.layout()->addWidget(view);
        m_panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
        m_clock.runPending();
        return view;
    }

    /// Makes files and folders in the test folder; names ending in "/" are
    /// folders.
    void make(const QStringList &names)
    {
        for (const QString &name : names) {
            if (name.endsWith('/'))
                m_dir.makeFolder(name.chopped(1));
            else
                m_dir.makeFile(name);
        }
    }

    QUrl url(const QString &relative) const { return m_dir.url(relative); }

    /// Types a key into the panel, as the window system delivers it, and
    /// lets the turn it started finish.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, QWidget *window = nullptr)
    {
        QTest::keyClick((window ? window : &m_panel)->windowHandle(), key, modifiers);
        m_clock.runPending();
    }

    /// Installs a key monitor after the listing's, which sees only the keys
    /// that the listing passed on.
    void spyOnPassedKeys()
    {
        removeSpy();
        m_passed.clear();
        m_spy = platform::EventMonitors::addLocalKeyDownMonitor(
                [this](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                    m_passed.push_back(event.keyCode());
                    return event;
                });
    }

    void removeSpy()
    {
        if (m_spy)
            platform::EventMonitors::removeMonitor(*m_spy);
        m_spy.reset();
    }

    void click(QWidget *cell, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, modifiers, cell->rect().center());
        m_clock.runPending();
    }

    void doubleClick(QPointer<QWidget> cell)
    {
        ASSERT_NE(cell, nullptr);
        // What a widget gets of a double click: a click, then the second
        // press as a double click, then its release.
        const QPoint center = cell->rect().center();
        QTest::mouseClick(cell, Qt::LeftButton, {}, center);
        QTest::mouseDClick(cell, Qt::LeftButton, {}, center);
        if (cell)
            QTest::mouseRelease(cell, Qt::LeftButton, {}, center);
        m_clock.runPending();
    }

    /// A left click at a point of a listing's viewport.
    void clickViewport(VirtualItemView *view, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, {}, point);
        m_clock.runPending();
    }

    /// The menu a secondary click at the point of the widget opens, as its
    /// action titles (separators as "-"); the menu is closed again.
    QStringList contextMenu(QWidget *widget, QPoint point)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return {};
        QStringList titles;
        for (QAction *action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        m_openMenu = menu;
        return titles;
    }

    /// Chooses the item of the menu contextMenu() left open.
    void choose(const QString &title)
    {
        ASSERT_TRUE(m_openMenu);
        for (QAction *action : m_openMenu->actions()) {
            if (action->text() == title) {
                action->trigger();
                break;
            }
        }
        m_openMenu->close();
        m_clock.runPending();
    }

    void closeMenu()
    {
        if (m_openMenu)
            m_openMenu->close();
    }

    /// What was asked of the workspace, icons left out.
    std::vector<platform::FakeWorkspace::Record> workspaceActions() const
    {
        std::vector<platform::FakeWorkspace::Record> actions;
        for (const auto &call : m_workspace.calls()) {
            if (call.call != platform::FakeWorkspace::Call::icon)
                actions.push_back(call);
        }
        return actions;
    }

    /// The item menu's first title, which names this desktop's file manager.
    static QString revealTitle()
    {
        return QStringLiteral("Reveal in %1").arg(platform::DesktopNames::fileManager());
    }

    std::optional<QUrl> selection() const { return m_state.selection(); }
    QSet<QUrl> highlighted() const { return m_state.selectedURLs(); }

    platform::ManualClock m_clock;
    platform::FakeWorkspace m_workspace;
    platform::FakeKeyboard m_keyboard;
    TestDir m_dir;
    BrowserState m_state;
    DirectoryWatcher m_watcher;
    PickerPanel m_panel;
    std::optional<platform::EventMonitorToken> m_spy;
    std::vector<quint16> m_passed;
    QPointer<QMenu> m_openMenu;
};
