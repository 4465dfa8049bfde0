#pragma once

#include "AppSettings.h"
#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "FavoritesStore.h"
#include "PickerPanel.h"
#include "RecentsStore.h"
#include "TestEnvironment.h"
#include "core/FileURL.h"
#include "testing/BeepRecorder.h"
#include "testing/FakeMetadataQuery.h"
#include "testing/FakeVolumes.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

/// A browser's world over the test's own home: the shared browser state,
/// watcher, settings and favorites as the application has them, a Recents
/// store over a query the test answers, no volumes, a workspace that opens
/// nothing, virtual time, and the browser's floating panel, shown and
/// active, to host the view and take real key and mouse events.
class BrowserFixture : public testing::Test
{
protected:
    BrowserFixture()
    {
        auto query = std::make_unique<platform::FakeMetadataQuery>();
        m_query = query.get();
        m_recents = std::make_unique<RecentsStore>(std::move(query));
    }

    ~BrowserFixture() override
    {
        m_panel.reset();
        m_recents.reset();
    }

    /// Makes files and folders in the home; names ending in "/" are folders.
    static void make(const QStringList &names)
    {
        for (const QString &name : names) {
            const QString path = homePath(name);
            if (name.endsWith(u'/')) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(platform::FileURL::parentPath(path));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write("x");
        }
    }

    static QString homePath(const QString &relative = {})
    {
        return relative.isEmpty() ? TestEnvironment::home()
                                  : TestEnvironment::home() + u'/' + relative;
    }
    /// A URL in the home; folders (ending in "/") carry the trailing slash.
    static QUrl homeURL(const QString &relative = {})
    {
        if (relative.isEmpty() || relative.endsWith(u'/'))
            return platform::FileURL::folderURL(homePath(relative));
        return QUrl::fromLocalFile(homePath(relative));
    }

    /// Shows the view in the panel, at the panel's size, active.
    template<typename View>
    View *host(View *view, QSize size = QSize(900, 560))
    {
        m_panel = std::make_unique<PickerPanel>();
        m_panel->resize(size);
        m_panel->setContentView(view);
        m_panel->show();
        QApplication::setActiveWindow(m_panel.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_panel.get()));
        m_clock.runPending();
        return view;
    }

    /// A key typed into the panel, as the window system delivers it.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_panel->windowHandle(), key, modifiers);
        m_clock.runPending();
    }
    void typeText(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(m_panel->windowHandle(), c.toLatin1());
        m_clock.runPending();
    }

    void click(QWidget *widget, QPoint at = {}, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, modifiers,
                          at.isNull() ? widget->rect().center() : at);
        m_clock.runPending();
    }

    void doubleClick(QPointer<QWidget> widget)
    {
        ASSERT_NE(widget, nullptr);
        // What a widget gets of a double click: a click, then the second
        // press as a double click, then its release.
        const QPoint center = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, center);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, center);
        if (widget)
            QTest::mouseRelease(widget, Qt::LeftButton, {}, center);
        m_clock.runPending();
    }

    /// Lets a change on disk reach the watcher and the views.
    void settle()
    {
        m_clock.runPending();
        m_clock.advance(DirectoryWatcher::coalesceWindow);
        QCoreApplication::processEvents();
        m_clock.runPending();
    }

    BrowserState &state() const { return BrowserState::shared(); }
    DirectoryWatcher &watcher() const { return DirectoryWatcher::shared(); }
    AppSettings &settings() const { return AppSettings::shared(); }
    FavoritesStore &favorites() const { return FavoritesStore::shared(); }
    RecentsStore &recents() const { return *m_recents; }
    platform::FakeMetadataQuery &query() const { return *m_query; }

    platform::ManualClock m_clock;
    platform::FakeWorkspace m_workspace;
    platform::FakeVolumes m_volumes;
    platform::BeepRecorder m_beeps;
    platform::FakeMetadataQuery *m_query{ nullptr };
    std::unique_ptr<RecentsStore> m_recents;
    std::unique_ptr<PickerPanel> m_panel;
};
