/*
 * Runs the sidebar against a browser state, a favorites store and a fake list of volumes, with
 * time on a manual clock and alerts answered by a recorder. Clicks, menus and drags go in at the
 * rows, and the effects are read from the browser's URL, the store, the recorded ejections and
 * alerts, and the files on disk. A test sets up volumes, defaults and file permissions first and
 * then calls show(), which builds the sidebar. Changes to the rows are deferred, so the pending
 * work has to run before rows, banner or footer are looked up again.
 */
#include "Sidebar.h"

#include "BrowserState.h"
#include "FavoritesStore.h"
#include "FullDiskAccessFooter.h"
#include "RealHome.h"
#include "SidebarRow.h"
#include "SidebarTexts.h"
#include "SmartFolders.h"
#include "SyncSuggestionBanner.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "core/FileURL.h"
#include "desktop/DesktopNames.h"
#include "settings/UserDefaults.h"
#include "testing/AlertRecorder.h"
#include "testing/FakeVolumes.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FakeVolumes;
using platform::ManualClock;
using platform::Volume;

namespace {

/// A sidebar shown in a window over a browser state and a favorites store
/// of the test's home, with a fake list of volumes.
class SidebarTest : public testing::Test
{
protected:
    // Leaves the sidebar unbuilt, so that a test can first arrange what the sidebar reads when it
    // appears.
    void SetUp() override
    {
        home = platform::FileURL::folderURL(TestEnvironment::home());
        state = std::make_unique<BrowserState>(home);
    }

    // May be called more than once in a test. Each call builds a new store, window and sidebar
    // over the same browser state, so rows or banners fetched before it must not be used
    // afterwards.
    void show()
    {
        favorites = std::make_unique<FavoritesStore>(home);
        window = std::make_unique<QWidget>();
        window->resize(Sidebar::kWidth, 700);
        sidebar = new Sidebar(*state, *favorites, window.get());
        sidebar->resize(Sidebar::kWidth, 700);
        window->show();
        // On failure this leaves the helper but not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        clock.runPending();
    }

    QStringList titles(const QList<SidebarRow *> &rows) const
    {
        QStringList list;
        for (const SidebarRow *row : rows)
            list.append(row->title());
        return list;
    }

    // Gives the first row with that title, or null, which tests also use to check that a row is
    // absent.
    SidebarRow *locationRow(const QString &title) const
    {
        for (SidebarRow *row : sidebar->locationRows()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }

    // Searches both sections, because a favorite and a volume can be current at the same time.
    QList<const SidebarRow *> currentRows() const
    {
        QList<const SidebarRow *> current;
        for (const auto *rows : { &sidebar->favoriteRows(), &sidebar->locationRows() }) {
            for (const SidebarRow *row : *rows) {
                if (row->isCurrent())
                    current.append(row);
            }
        }
        return current;
    }

    /// Opens the row's context menu and returns its titles.
    QStringList menuTitles(SidebarRow *row)
    {
        // Sent straight to the row, so no real right click is needed. A row that offers nothing
        // has no menu, and the list stays empty. A menu that did open is left open for the caller
        // to use or close.
        QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(),
                                row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &event);
        QStringList list;
        if (QMenu *menu = row->menu()) {
            for (QAction *action : menu->actions())
                list.append(action->text());
        }
        return list;
    }

    void trigger(SidebarRow *row, const QString &title)
    {
        // A menu opened earlier by menuTitles is used again, not opened a second time.
        if (!row->menu())
            menuTitles(row);
        ASSERT_NE(row->menu(), nullptr);
        for (QAction *action : row->menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                row->menu()->close();
                // The action may change the list, and this lets the sidebar catch up. The row is
                // not touched after that, since it may be gone by then.
                clock.runPending();
                return;
            }
        }
        FAIL() << "no menu item " << title.toStdString();
    }

    // Declared before the browser, the store and the window, so the fakes are still there while
    // those are destroyed.
    ManualClock clock;
    FakeVolumes volumes;
    // Index of the button that answers an alert. With 1 the sync access alert gets "Later"; the
    // test that wants its first button sets 0.
    platform::AlertRecorder alerts{ 1 };
    QUrl home;
    std::unique_ptr<BrowserState> state;
    std::unique_ptr<FavoritesStore> favorites;
    std::unique_ptr<QWidget> window;
    Sidebar *sidebar{ nullptr };
};

TEST_F(SidebarTest, VolumesGetTheirNamesAndSymbolsByTheirFacts)
{
    // No title means that the volume must give no item at all, as for "/", which the start-up disk
    // row already stands for. A volume made without a name appears under the last part of its
    // path: /media/me/3A1F-0C2B becomes 3A1F-0C2B.
    const struct
    {
        Volume volume;
        std::optional<QString> title;
        QString symbol;
    } cases[] = {
        { FakeVolumes::volume(QStringLiteral("/"), QStringLiteral("System")), std::nullopt, {} },
        { FakeVolumes::volume(QStringLiteral("/mnt/data"), QStringLiteral("Data")),
          QStringLiteral("Data"), QStringLiteral("internaldrive") },
        { FakeVolumes::volume(QStringLiteral("/media/me/3A1F-0C2B")), QStringLiteral("3A1F-0C2B"),
          QStringLiteral("internaldrive") },
        { FakeVolumes::volume(QStringLiteral("/media/me/STICK"), QStringLiteral("STICK"), false,
                              false),
          QStringLiteral("STICK"), QStringLiteral("externaldrive") },
        { FakeVolumes::volume(QStringLiteral("/media/me/CARD"), QStringLiteral("CARD"), true, true),
          QStringLiteral("CARD"), QStringLiteral("externaldrive") },
        { FakeVolumes::volume(QStringLiteral("/home/me/Server"), {}, false, false, false),
          QStringLiteral("Server"), QStringLiteral("externaldrive.connected.to.line.below") },
    };
    for (const auto &row : cases) {
        const auto item = Sidebar::volumeItem(row.volume);
        ASSERT_EQ(item.has_value(), row.title.has_value());
        // Rows that expect no item end here, as there is nothing to dereference below.
        if (!item)
            continue;
        EXPECT_EQ(item->title, *row.title);
        EXPECT_EQ(item->symbol, row.symbol) << row.title->toStdString();
        EXPECT_EQ(item->url, row.volume.url);
        // The id is the path and not the URL text.
        EXPECT_EQ(item->id, platform::FileURL::path(row.volume.url));
    }
    Volume hidden = FakeVolumes::volume(QStringLiteral("/mnt/x"));
    // Unknown facts are not treated alike. Without a known browsable state the volume is left out,
    // while unknown local, removable and internal states still give an item, with the internal
    // drive symbol.
    hidden.isBrowsable = std::nullopt;
    EXPECT_FALSE(Sidebar::volumeItem(hidden).has_value());
    Volume unknown = FakeVolumes::volume(QStringLiteral("/mnt/y"));
    unknown.isLocal = std::nullopt;
    unknown.isRemovable = std::nullopt;
    unknown.isInternal = std::nullopt;
    EXPECT_EQ(Sidebar::volumeItem(unknown)->symbol, QStringLiteral("internaldrive"));
}

TEST_F(SidebarTest, ListsFavoritesThenTheStartUpDiskTheVolumesAndTheTrash)
{
    // The root volume is in the list on purpose, to show that it adds no row beside the start-up
    // disk.
    volumes.setVolumes({ FakeVolumes::volume(QStringLiteral("/"), QStringLiteral("System")),
                         FakeVolumes::volume(QStringLiteral("/media/me/STICK"),
                                             QStringLiteral("STICK"), false, false) });
    show();
    // Recents has to come first whatever the store holds there. The other titles are taken from
    // the store, as they depend on the home.
    QStringList expectedFavorites{ QStringLiteral("Recents") };
    for (const SidebarItem &item : favorites->items().mid(1))
        expectedFavorites.append(item.title);
    EXPECT_EQ(titles(sidebar->favoriteRows()), expectedFavorites);

    QStringList expectedLocations{ platform::DesktopNames::startupDisk(), QStringLiteral("STICK") };
    // The Trash row is there just when trashItem() has a value, so the expectation asks the same
    // function.
    if (Sidebar::trashItem())
        expectedLocations.append(QStringLiteral("Trash"));
    EXPECT_EQ(titles(sidebar->locationRows()), expectedLocations)
            << "the mounted start-up disk is not listed a second time";
    EXPECT_EQ(Sidebar::locations().url, QUrl(QStringLiteral("file:///")));
    EXPECT_EQ(Sidebar::locations().symbol, QStringLiteral("internaldrive"));
    EXPECT_NE(locationRow(QStringLiteral("STICK"))->ejectButton(), nullptr);
    EXPECT_EQ(sidebar->locationRows().first()->ejectButton(), nullptr);
    EXPECT_EQ(sidebar->width(), 200);
}

// Does without the fixture, whose home would belong to the environment that is ended halfway
// through.
TEST(SidebarLocations, FollowTheHomeTheyAreAskedIn)
{
    // As when cases run one after another in one process: each has its own
    // home, and the Trash row is the one of the home in force.
    const QString firstTrash = Sidebar::trashItem()->url.toLocalFile();
    EXPECT_EQ(firstTrash, TestEnvironment::dataHome() + QStringLiteral("/Trash/files/"));
    // Swaps the home within one test. The first path was copied out beforehand for the comparison
    // below.
    TestEnvironment::endTest();
    TestEnvironment::beginTest();
    const auto trash = Sidebar::trashItem();
    ASSERT_TRUE(trash.has_value());
    EXPECT_EQ(trash->url.toLocalFile(),
              TestEnvironment::dataHome() + QStringLiteral("/Trash/files/"));
    // Would fail if the Trash item were worked out once and kept for the life of the process.
    EXPECT_NE(trash->url.toLocalFile(), firstTrash);
    EXPECT_EQ(trash->id, platform::FileURL::path(trash->url));
    EXPECT_EQ(Sidebar::locations().url, QUrl(QStringLiteral("file:///")));
}

TEST_F(SidebarTest, TheVolumeListIsReadOnAppearAndOnMountNoticesOnly)
{
    show();
    EXPECT_EQ(volumes.listingCount(), 1);
    // Navigating, searching and setting the sync state make the sidebar evaluate itself again, and
    // none of them may cost another reading of the volumes.
    state->navigate(platform::FileURL::folderURL(QDir::tempPath()));
    state->setSearchText(QStringLiteral("x"));
    favorites->setSyncWithFinder(false);
    clock.runPending();
    EXPECT_EQ(volumes.listingCount(), 1) << "evaluations do not read it";

    // The count goes from 1 to 2 with the mount and to 3 with the unmount, so each notice leads to
    // one reading.
    volumes.mount(FakeVolumes::volume(QStringLiteral("/media/me/NEW"), QStringLiteral("NEW")));
    clock.runPending();
    EXPECT_EQ(volumes.listingCount(), 2);
    EXPECT_NE(locationRow(QStringLiteral("NEW")), nullptr);
    volumes.unmount(platform::FileURL::folderURL(QStringLiteral("/media/me/NEW")));
    clock.runPending();
    EXPECT_EQ(volumes.listingCount(), 3);
    EXPECT_EQ(locationRow(QStringLiteral("NEW")), nullptr);

    // A hidden sidebar misses the notice, so LATE becomes known through the reading on appearing,
    // the fourth one.
    window->hide();
    volumes.mount(FakeVolumes::volume(QStringLiteral("/media/me/LATE")));
    EXPECT_EQ(volumes.listingCount(), 3) << "not observed while hidden";
    window->show();
    clock.runPending();
    EXPECT_EQ(volumes.listingCount(), 4) << "read again on appear";
    EXPECT_NE(locationRow(QStringLiteral("LATE")), nullptr);
}

TEST_F(SidebarTest, AnUnreadableVolumeListShowsNoVolumes)
{
    // The list does hold a volume, so an empty result comes from the error and not from a lack of
    // volumes.
    volumes.setVolumes({ FakeVolumes::volume(QStringLiteral("/media/me/STICK")) });
    volumes.setListingError(QStringLiteral("no table"));
    show();
    EXPECT_TRUE(sidebar->volumes().isEmpty());
}

TEST_F(SidebarTest, AClickGoesToTheRowAndTheCurrentRowsAreHighlighted)
{
    // Mounts a volume at the home itself, so that two rows lead to the same URL.
    const QString shared = TestEnvironment::home();
    volumes.setVolumes(
            { FakeVolumes::volume(QStringLiteral("/media/me/STICK"), QStringLiteral("STICK")),
              FakeVolumes::volume(shared, QStringLiteral("Home Disk")) });
    show();
    SidebarRow *stick = locationRow(QStringLiteral("STICK"));
    // Aimed near the left edge, at the row itself and not at its eject button.
    QTest::mouseClick(stick, Qt::LeftButton, {}, QPoint(20, stick->height() / 2));
    clock.runPending();
    EXPECT_EQ(state->currentURL(), stick->item().url);
    ASSERT_EQ(currentRows().size(), 1);
    EXPECT_EQ(currentRows().first(), stick);

    // No row leads to this folder, so the highlight has to go away and not stay on the last row
    // clicked.
    state->navigate(QUrl::fromLocalFile(QStringLiteral("/nowhere/")));
    clock.runPending();
    EXPECT_TRUE(currentRows().isEmpty());

    state->navigate(home);
    clock.runPending();
    EXPECT_EQ(currentRows().size(), 2) << "the home favorite and the volume at the same URL";

    // Recents leads to a smart folder's URL instead of a folder on disk.
    QTest::mouseClick(sidebar->favoriteRows().first(), Qt::LeftButton);
    clock.runPending();
    EXPECT_EQ(state->currentURL(), SmartFolders::recents());
}

TEST_F(SidebarTest, EjectingTheVolumeOfTheCurrentFolderGoesHomeFirst)
{
    // The match goes by whole path parts, with or without a closing slash. /media/Data/x/y/ lies
    // on /media/Data, but /media/Data2/x/ does not, although its text begins the same way. A URL
    // that is not a file is on no volume.
    const struct
    {
        const char *current;
        bool goesHome;
    } cases[] = {
        { "file:///media/Data/", true },     { "file:///media/Data", true },
        { "file:///media/Data/x/y/", true }, { "file:///media/Data2/x/", false },
        { "file:///media/Dat/", false },     { "file:///home/", false },
        { "quaddle:///recents", false },
    };
    const QUrl volume = platform::FileURL::folderURL(QStringLiteral("/media/Data"));
    volumes.setVolumes(
            { FakeVolumes::volume(QStringLiteral("/media/Data"), QStringLiteral("Data")),
              FakeVolumes::volume(QStringLiteral("/media/Data2"), QStringLiteral("Data2")) });
    show();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.current);
        const QUrl current(QString::fromUtf8(row.current));
        state->navigate(current);
        EXPECT_EQ(Sidebar::isOnVolume(current, volume), row.goesHome);
        sidebar->eject(volume);
        // Checked before the clock runs: the browser has to be off the volume by the time eject()
        // returns, since an open folder could keep it busy.
        EXPECT_EQ(state->currentURL(), row.goesHome ? RealHome::url() : current);
        EXPECT_EQ(volumes.ejected().last(), volume);
        clock.runPending();
        // Lists Data again, so that the next row has the volume to eject whatever the last
        // ejection did to the list.
        volumes.setVolumes(
                { FakeVolumes::volume(QStringLiteral("/media/Data"), QStringLiteral("Data")) });
    }
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(SidebarTest, AFailedEjectShowsTheSystemsReasonAndKeepsTheVolume)
{
    // The volume's name differs from its folder's. The row is titled "My Stick", while the alert
    // below names the last part of the path, STICK.
    volumes.setVolumes(
            { FakeVolumes::volume(QStringLiteral("/media/me/STICK"), QStringLiteral("My Stick")) });
    volumes.setEjectError(QStringLiteral("Error unmounting /dev/sdb1: target is busy"));
    show();
    const QUrl stick = platform::FileURL::folderURL(QStringLiteral("/media/me/STICK"));
    state->navigate(stick);
    QTest::mouseClick(locationRow(QStringLiteral("My Stick"))->ejectButton(), Qt::LeftButton);
    // Going home does not wait for the outcome. The alert is looked for after the pending work has
    // run, and the failure does not lead the browser back.
    EXPECT_EQ(state->currentURL(), RealHome::url());
    clock.runPending();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const platform::Alert &alert = alerts.alerts().front();
    EXPECT_EQ(alert.style, platform::Alert::Style::Warning);
    EXPECT_EQ(alert.message, QStringLiteral("Couldn't eject “STICK”"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Error unmounting /dev/sdb1: target is busy"));
    EXPECT_EQ(alert.buttons, QStringList{ QStringLiteral("OK") });
    EXPECT_EQ(state->currentURL(), RealHome::url()) << "the browser stays home";
    EXPECT_NE(locationRow(QStringLiteral("My Stick")), nullptr);
}

TEST_F(SidebarTest, RowsOfferRemovingWhileNotSyncingAndVolumesOfferEjecting)
{
    volumes.setVolumes(
            { FakeVolumes::volume(QStringLiteral("/media/me/STICK"), QStringLiteral("STICK")) });
    show();
    ASSERT_GE(sidebar->favoriteRows().size(), 2);
    // Row 0 is Recents, so the first ordinary favorite, the home, is at 1.
    SidebarRow *homeRow = sidebar->favoriteRows().at(1);
    EXPECT_EQ(menuTitles(homeRow), QStringList{ QStringLiteral("Remove from Favorites") });
    homeRow->menu()->close();
    // The start-up disk can be neither removed nor ejected, so its row has no menu.
    EXPECT_TRUE(menuTitles(sidebar->locationRows().first()).isEmpty());
    SidebarRow *stick = locationRow(QStringLiteral("STICK"));
    EXPECT_EQ(menuTitles(stick), QStringList{ QStringLiteral("Eject “STICK”") });
    trigger(stick, QStringLiteral("Eject “STICK”"));
    EXPECT_EQ(volumes.ejected(),
              QList<QUrl>{ platform::FileURL::folderURL(QStringLiteral("/media/me/STICK")) });

    // Recents offers the removal like the other favorites, but the store keeps it, so the count
    // stays. Removing the row after it lowers the count by one.
    const int before = int(favorites->items().size());
    trigger(sidebar->favoriteRows().first(), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(favorites->items().size(), before) << "removing Recents leaves the list";
    trigger(sidebar->favoriteRows().at(1), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(favorites->items().size(), before - 1);

    // The rows are fetched anew after the clock has run, since switching the sync on may have
    // rebuilt them.
    favorites->setSyncWithFinder(true);
    clock.runPending();
    for (SidebarRow *row : sidebar->favoriteRows())
        EXPECT_TRUE(menuTitles(row).isEmpty()) << "no items while syncing";
}

TEST_F(SidebarTest, TheBannerOrTheFooterFollowTheSyncState)
{
    const QString bookmarks = TestEnvironment::configHome() + QStringLiteral("/gtk-3.0/bookmarks");
    // The test's home starts without this folder, and the file cannot be created before it exists.
    QDir().mkpath(QFileInfo(bookmarks).path());
    QFile file(bookmarks);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("file:///tmp\n");
    file.close();

    // The banner depends on two facts: it shows while sync is off and it was not dismissed,
    // whether or not the file can be read. The footer shows while sync is on and the file is
    // unreadable, whatever was dismissed. With sync on and a readable file neither shows.
    const struct
    {
        bool sync;
        bool unreadable;
        bool dismissed;
        bool banner;
        bool footer;
    } cases[] = {
        { false, false, false, true, false }, { false, true, false, true, false },
        { false, false, true, false, false }, { false, true, true, false, false },
        { true, true, false, false, true },   { true, true, true, false, true },
        { true, false, false, false, false }, { true, false, true, false, false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << row.sync << row.unreadable << row.dismissed);
        // An empty set of permissions keeps even the owner from reading the file. This holds for
        // an ordinary user, but not for root, whom file permissions do not stop.
        ASSERT_TRUE(QFile::setPermissions(
                bookmarks, row.unreadable ? QFileDevice::Permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Written before show(), so that the new sidebar finds the row's value when it is built.
        ASSERT_TRUE(platform::UserDefaults::standard().setBool(Sidebar::dismissedSyncSuggestionKey,
                                                               row.dismissed));
        show();
        favorites->setSyncWithFinder(row.sync);
        clock.runPending();
        // Denial is noticed when sync is on and has to read the file. While sync is off, an
        // unreadable file goes unreported.
        EXPECT_EQ(favorites->finderAccessDenied(), row.sync && row.unreadable);
        EXPECT_EQ(sidebar->syncBanner() != nullptr, row.banner);
        EXPECT_EQ(sidebar->accessFooter() != nullptr, row.footer);
        // Puts the store back, so that a row does not begin with what the one before it left.
        favorites->setSyncWithFinder(false);
        favorites->setFinderAccessDenied(false);
    }
    QFile::setPermissions(bookmarks, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SidebarTest, ClosingTheBannerLastsAndEnableWithoutAccessAsksThenShowsTheFooter)
{
    show();
    SyncSuggestionBanner *banner = sidebar->syncBanner();
    ASSERT_NE(banner, nullptr);
    // Compared with the sidebar's own text and then with the wording spelled out, so a change to
    // the shared text is noticed too.
    EXPECT_EQ(banner->titleLabel()->text(), SidebarTexts::syncTitle());
    EXPECT_EQ(banner->titleLabel()->text(),
              QStringLiteral("Sync with ") + platform::DesktopNames::fileManager());
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    clock.runPending();
    EXPECT_EQ(sidebar->syncBanner(), nullptr);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(Sidebar::dismissedSyncSuggestionKey));
    // A second sidebar, since the first could have kept the dismissal in memory alone. This one
    // has to find it in the defaults.
    show();
    EXPECT_EQ(sidebar->syncBanner(), nullptr) << "still closed in a new sidebar";

    // Forgetting the dismissal brings the banner back for the second half of the test.
    ASSERT_TRUE(platform::UserDefaults::standard().remove(Sidebar::dismissedSyncSuggestionKey));
    const QString bookmarks = TestEnvironment::configHome() + QStringLiteral("/gtk-3.0/bookmarks");
    QDir().mkpath(QFileInfo(bookmarks).path());
    QFile file(bookmarks);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file exists but cannot be read, so enabling the sync runs into the denial.
    ASSERT_TRUE(QFile::setPermissions(bookmarks, QFileDevice::Permissions()));
    show();
    ASSERT_NE(sidebar->syncBanner(), nullptr);
    QTest::mouseClick(sidebar->syncBanner()->enableButton(), Qt::LeftButton);
    clock.runPending();
    // Sync stays on although reading failed and the alert was answered with "Later". The footer
    // then takes the banner's place, as it needs both sync and the denial.
    EXPECT_TRUE(favorites->syncWithFinder());
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts().front().message, SidebarTexts::accessAlertTitle());
    EXPECT_EQ(alerts.alerts().front().buttons,
              QStringList({ SidebarTexts::showBlockingItem(), QStringLiteral("Later") }));
    EXPECT_EQ(sidebar->syncBanner(), nullptr);
    ASSERT_NE(sidebar->accessFooter(), nullptr);

    // Created this late so that the single recorded call can come from nothing but the footer's
    // button.
    platform::FakeWorkspace workspace;
    QTest::mouseClick(sidebar->accessFooter()->openSettingsButton(), Qt::LeftButton);
    ASSERT_EQ(workspace.calls().size(), 1u);
    EXPECT_EQ(workspace.calls().front().urls, QList<QUrl>{ QUrl::fromLocalFile(bookmarks) })
            << "the file manager shows the file whose permissions keep it unread";

    // Turning sync off also clears the denial. The footer goes, and the banner returns because no
    // dismissal is stored.
    QTest::mouseClick(sidebar->accessFooter()->turnOffButton(), Qt::LeftButton);
    clock.runPending();
    EXPECT_FALSE(favorites->syncWithFinder());
    EXPECT_FALSE(favorites->finderAccessDenied());
    EXPECT_EQ(sidebar->accessFooter(), nullptr);
    EXPECT_NE(sidebar->syncBanner(), nullptr) << "the banner was never closed";
    QFile::setPermissions(bookmarks, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SidebarTest, TheAlertsFirstButtonShowsTheBlockingItem)
{
    const QString bookmarks = TestEnvironment::configHome() + QStringLiteral("/gtk-3.0/bookmarks");
    QDir().mkpath(QFileInfo(bookmarks).path());
    QFile file(bookmarks);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Here the folder loses its permissions and not the file. Without the right to search the
    // folder the file cannot be reached, so the folder is the item to be shown.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(bookmarks).path(), QFileDevice::Permissions()));
    // Set before the click, as the alert is answered while the click is being handled: the
    // workspace call is checked below without running the clock.
    alerts.setAnswer(0);
    platform::FakeWorkspace workspace;
    show();
    QTest::mouseClick(sidebar->syncBanner()->enableButton(), Qt::LeftButton);
    ASSERT_EQ(workspace.calls().size(), 1u);
    EXPECT_EQ(workspace.calls().front().urls,
              QList<QUrl>{ QUrl::fromLocalFile(QFileInfo(bookmarks).path()) })
            << "the folder that cannot be searched";
    // The execute right belongs to the set, since without it the folder could not be entered
    // again.
    QFile::setPermissions(QFileInfo(bookmarks).path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SidebarTest, ADragRestingOnARowOpensItAndADropMovesIntoItsFolder)
{
    show();
    ASSERT_GE(sidebar->favoriteRows().size(), 2);
    SidebarRow *homeRow = sidebar->favoriteRows().at(1);
    // The rest of the test relies on this row leading to the home, both for the opening and for
    // the drop.
    ASSERT_EQ(homeRow->item().url, home);
    TestDir elsewhere;
    // Starts away from the home, so that the row's opening shows as a change of URL.
    state->navigate(elsewhere.url());
    const QString file = elsewhere.makeFile(QStringLiteral("moved.txt"), "x");
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(file) });

    QDragEnterEvent enter(homeRow->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, {});
    QApplication::sendEvent(homeRow, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Stops one millisecond short of the full 950, then takes the last step, which pins down the
    // exact moment of opening.
    clock.advance(std::chrono::milliseconds(949));
    EXPECT_EQ(state->currentURL(), elsewhere.url());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(state->currentURL(), home) << "the dwell and one blink, then it opens";

    QDropEvent drop(QPointF(homeRow->rect().center()), Qt::CopyAction | Qt::MoveAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(homeRow, &drop);
    clock.runPending();
    // Copying and moving were both offered. The file being at the new place and gone from the old
    // one shows that it was moved.
    EXPECT_TRUE(QFileInfo::exists(TestEnvironment::home() + QStringLiteral("/moved.txt")));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(SidebarTest, FilesDroppedOnTheTrashRowCanBePutBack)
{
    // The browser's own state: a drop lands where the row's opening took it.
    favorites = std::make_unique<FavoritesStore>(home);
    QWidget window;
    // Built by hand because show() would tie the sidebar to the fixture's own browser state and
    // not to the shared one.
    auto *shared = new Sidebar(BrowserState::shared(), *favorites, &window);
    shared->resize(Sidebar::kWidth, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock.runPending();
    SidebarRow *trashRow = nullptr;
    for (SidebarRow *row : shared->locationRows()) {
        if (row->title() == QStringLiteral("Trash"))
            trashRow = row;
    }
    // The drag needs a real row, so a home without a Trash row ends the test here.
    ASSERT_NE(trashRow, nullptr);
    TestDir elsewhere;
    const QString file = elsewhere.makeFile(QStringLiteral("old draft.txt"), "x");
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(file) });
    QDragEnterEvent enter(trashRow->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, {});
    QApplication::sendEvent(trashRow, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Resting on the row until it opens: a quicker drop would land in the
    // browser's current folder.
    clock.advance(std::chrono::milliseconds(950));
    // Confirms that the Trash was opened before the drop is sent, as the drop's target depends on
    // it.
    ASSERT_EQ(BrowserState::shared().currentURL(), trashRow->item().url);
    QDropEvent drop(QPointF(trashRow->rect().center()), Qt::CopyAction | Qt::MoveAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(trashRow, &drop);
    clock.runPending();

    // A trashed file has two parts: the file itself under files, and under info a record of the
    // same name with .trashinfo added, which holds the place it came from.
    const QString trash = TestEnvironment::dataHome() + QStringLiteral("/Trash");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/old draft.txt")));
    QFile info(trash + QStringLiteral("/info/old draft.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << "without it no file manager can put it back";
    // The path is percent-encoded except for its slashes, so "old draft.txt" is recorded as
    // "old%20draft.txt". The space in the name is there to test this.
    EXPECT_TRUE(info.readAll().contains("Path=" + QUrl::toPercentEncoding(file, "/") + "\n"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
