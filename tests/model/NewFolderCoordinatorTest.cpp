/*
 * Drives the shared new-folder coordinator against real temporary folders. A request, made
 * directly or by triggering a menu action, sets the proposed name, the items to move and the
 * folder to prompt in. Commit then closes the prompt, creates the folder, moves the items and
 * posts the changed folders, while the selection of the new folder waits until the clock runs
 * pending work. The coordinator and the browser state are shared objects, so the fixture clears
 * the prompt first and records alerts, beeps and announcements per case.
 */
#include "NewFolderCoordinator.h"
#include "BrowserState.h"
#include "FolderDidChange.h"
#include "NewFolderActionTarget.h"
#include "NewFolderSelectionTarget.h"
#include "SmartFolders.h"
#include "TestDir.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "desktop/Alert.h"
#include "desktop/Beep.h"
#include "testing/AlertRecorder.h"
#include "testing/BeepRecorder.h"
#include "testing/LogRecorder.h"
#include "testing/ManualClock.h"

#include <QAction>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Starts every case idle, with the announcements of the folder-changed
/// notification recorded.
class NewFolderCoordinatorTest : public testing::Test
{
protected:
    NewFolderCoordinatorTest()
    {
        // The coordinator is shared within the process, so a prompt left open by an earlier case
        // would otherwise still be there.
        coordinator.setPromptingIn(std::nullopt);
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
                quaddleFolderDidChange(),
                [this](const platform::Notification &note) { announced << note.object.toUrl(); });
    }

    NewFolderCoordinator &coordinator = NewFolderCoordinator::shared();
    TestDir dir;
    platform::ManualClock clock;
    platform::AlertRecorder alerts;
    platform::BeepRecorder beeps;
    QList<QUrl> announced;

private:
    // Declared last and therefore destroyed first, before the list that the observer's callback
    // appends to.
    platform::ObserverToken m_token;
};

} // namespace

TEST_F(NewFolderCoordinatorTest, ProposesTheFirstFreeName)
{
    coordinator.prompt(dir.url());
    EXPECT_EQ(coordinator.proposedName(), "untitled folder");

    // A file blocks a name just as a folder does. The bare name is held by a folder and number 2
    // by a file, so the proposal is number 3; there is no "untitled folder 1".
    dir.makeFolder("untitled folder");
    dir.makeFile("untitled folder 2");
    coordinator.prompt(dir.url());
    EXPECT_EQ(coordinator.proposedName(), "untitled folder 3");

    dir.makeFolder("New Folder With Items.old");
    // An empty selection still gets the selection wording as its base name; the name depends on
    // the kind of request, not on the number of items.
    coordinator.promptWithSelection(dir.url(), {});
    EXPECT_EQ(coordinator.proposedName(), "New Folder With Items")
            << "a dotted name is a different name, not an extension";
}

TEST_F(NewFolderCoordinatorTest, ADanglingLinkHoldsItsName)
{
    // The link's target does not exist, so a check that follows links would report the name as
    // free, yet creating a folder there would fail because the link itself occupies the entry.
    ASSERT_TRUE(QFile::link(dir.path("nowhere"), dir.path("untitled folder")));
    coordinator.prompt(dir.url());
    EXPECT_EQ(coordinator.proposedName(), "untitled folder 2");
}

TEST_F(NewFolderCoordinatorTest, ARequestSetsNameItemsAndThenTheFolder)
{
    QSignalSpy prompting(&coordinator, &NewFolderCoordinator::promptingInChanged);
    const QList<QUrl> items{ dir.url("a"), dir.url("b") };
    coordinator.promptWithSelection(dir.url(), items);
    EXPECT_EQ(coordinator.promptingIn(), dir.url());
    EXPECT_EQ(coordinator.pendingMove(), items);
    // The whole request is seen by listeners as a single change of folder, even though the name
    // and the items are set along with it.
    EXPECT_EQ(prompting.count(), 1);

    // A second request replaces all three values.
    TestDir other;
    // The first prompt is still open here. Nothing of it may survive: the items are emptied, and
    // the name goes back from the selection wording to the plain one.
    coordinator.prompt(other.url());
    EXPECT_EQ(coordinator.promptingIn(), other.url());
    EXPECT_TRUE(coordinator.pendingMove().isEmpty());
    EXPECT_EQ(coordinator.proposedName(), "untitled folder");
}

TEST_F(NewFolderCoordinatorTest, CommitTrimsTheNameCreatesAnnouncesAndSelectsOnTheNextTurn)
{
    coordinator.prompt(dir.url());
    // Only the outer white space goes: two spaces, a tab and a space in front and a space and a
    // line feed behind leave "Reports", which is then used for both the path and the returned URL.
    const auto created = coordinator.commit(QStringLiteral("  \t Reports \n"));

    ASSERT_TRUE(created);
    EXPECT_EQ(*created, dir.url("Reports"));
    EXPECT_TRUE(QFileInfo(dir.path("Reports")).isDir());
    // The announcement names the parent, whose contents changed, and not the folder just created.
    EXPECT_EQ(announced, QList<QUrl>{ dir.url() });
    EXPECT_FALSE(coordinator.promptingIn());

    EXPECT_NE(BrowserState::shared().selection(), created) << "selection waits for the next turn";
    // Runs the work that commit queued. Before this the selection must not yet be the new folder;
    // afterwards both the single selection and the selected set hold it.
    clock.runPending();
    EXPECT_EQ(BrowserState::shared().selection(), created);
    EXPECT_EQ(BrowserState::shared().selectedURLs(), QSet<QUrl>{ *created });
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(NewFolderCoordinatorTest, BlankNamesCancelQuietly)
{
    // All of these are empty once trimmed. Commit closes the prompt even when it creates nothing,
    // so every round has to open a new one.
    for (const auto *typed : { "", "   ", "\n\t \r\n" }) {
        coordinator.promptWithSelection(dir.url(), { dir.url("a") });
        EXPECT_FALSE(coordinator.commit(QString::fromLatin1(typed))) << typed;
        EXPECT_FALSE(coordinator.promptingIn());
        EXPECT_TRUE(coordinator.pendingMove().isEmpty());
    }
    // The pending item "a" was never created on disk, so an attempt to move it would have had to
    // fail. The empty folder and the missing beeps and alerts show that a blank name ends the
    // request before any such work.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(NewFolderCoordinatorTest, CommitWithoutAPromptDoesNothing)
{
    // The name is valid, but the fixture left no folder to prompt in, so commit has no place to
    // create it and returns nothing.
    EXPECT_FALSE(coordinator.commit(QStringLiteral("Reports")));
    EXPECT_FALSE(QFileInfo::exists(dir.path("Reports")));
}

// One way for the creation to fail: the suffix of the test's name, the text typed as UTF-8, and
// the system error text that the alert must show.
struct CreationFailure
{
    const char *name;
    const char *typed;
    const char *informativeText;
    // Rows that leave this out are created directly in the test folder; setting it aims the
    // request at the folder without write permission.
    bool inLockedFolder{ false };
};

// The parameter comes through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class NewFolderCreationFailure : public NewFolderCoordinatorTest,
                                 public testing::WithParamInterface<CreationFailure>
{};

TEST_P(NewFolderCreationFailure, BeepsAlertsAndClosesThePrompt)
{
    // Gives "Taken" a file of its own, so that the case for an occupied name can also show that
    // the existing folder keeps its contents.
    dir.makeFile("Taken/keep.txt", "kept");
    dir.makeFolder("sub");
    dir.makeFolder("locked");
    // Mode 0555 leaves reading and searching but takes away writing, so no entry can be added to
    // this folder.
    dir.setPermissions("locked", 0555);
    const auto folder = GetParam().inLockedFolder ? dir.url("locked") : dir.url();
    // The pending item really exists, so finding it still in place after the failure proves that
    // the move was not attempted without a destination.
    coordinator.promptWithSelection(folder, { dir.url("sub") });

    EXPECT_FALSE(coordinator.commit(QString::fromUtf8(GetParam().typed)));

    EXPECT_EQ(beeps.count(), 1);
    // An assertion rather than an expectation, because front() on an empty list would be
    // undefined.
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const auto &alert = alerts.alerts().front();
    EXPECT_EQ(alert.message, "Couldn't create folder");
    EXPECT_EQ(alert.informativeText, GetParam().informativeText);
    EXPECT_EQ(alert.buttons, QStringList{ "OK" });
    EXPECT_EQ(alert.style, platform::Alert::Style::Warning);
    EXPECT_FALSE(coordinator.promptingIn());
    EXPECT_TRUE(coordinator.pendingMove().isEmpty());
    EXPECT_TRUE(QFileInfo(dir.path("sub")).isDir()) << "nothing is moved";
    EXPECT_TRUE(QFileInfo::exists(dir.path("Taken/keep.txt")));
    EXPECT_TRUE(announced.isEmpty());
    clock.runPending();
}

// "sub" exists, so "sub/escape" would be a valid path to create if the separator were let through;
// it is refused as an invalid argument instead. ".." reports an existing entry because every
// folder has one. The last argument turns the row's name into the test's suffix, which may hold
// only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
        Cases, NewFolderCreationFailure,
        testing::Values(CreationFailure{ "NameTaken", "Taken", "File exists" },
                        CreationFailure{ "ReadOnlyParent", "Inside", "Permission denied", true },
                        CreationFailure{ "PathInName", "sub/escape", "Invalid argument" },
                        CreationFailure{ "ParentName", "..", "File exists" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(NewFolderCoordinatorTest, ALocationThatIsNoFolderOnDiskTakesNoNewFolder)
{
    // Recents is no folder: its URL has no local path, which must not be
    // read as the root of the file system (where root may create folders).
    const auto name = QStringLiteral("quaddle-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const auto atRoot = QStringLiteral("/") + name;
    coordinator.prompt(SmartFolders::recents());

    const auto created = coordinator.commit(name);
    // Checked and cleaned up before any expectation runs, so that a failing test does not leave
    // its folder in the root directory. The random identifier in the name keeps rmdir from
    // touching a folder that was already there.
    const bool madeAtRoot = QFileInfo::exists(atRoot);
    if (madeAtRoot)
        QDir().rmdir(atRoot);

    EXPECT_FALSE(created);
    EXPECT_FALSE(madeAtRoot);
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts().front().message, "Couldn't create folder");
    EXPECT_FALSE(coordinator.promptingIn());
    EXPECT_TRUE(announced.isEmpty());
    clock.runPending();
}

TEST_F(NewFolderCoordinatorTest, SelectionMovesItemsInOrderAndAnnouncesEveryFolder)
{
    TestDir elsewhere;
    dir.makeFile("a.txt", "a");
    dir.makeFolder("b");
    dir.makeFile("b/inner.txt", "inner");
    elsewhere.makeFile("c.txt", "c");
    // Two items come from the folder that will hold the new one and the third from elsewhere,
    // which makes two folders whose contents change.
    coordinator.promptWithSelection(dir.url(),
                                    { dir.url("a.txt"), dir.url("b"), elsewhere.url("c.txt") });

    const auto created = coordinator.commit(QStringLiteral("Bundle"));

    ASSERT_TRUE(created);
    EXPECT_TRUE(QFileInfo(dir.path("Bundle/a.txt")).isFile());
    EXPECT_TRUE(QFileInfo(dir.path("Bundle/b/inner.txt")).isFile());
    EXPECT_TRUE(QFileInfo(dir.path("Bundle/c.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.path("a.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.path("b")));
    // Compared as a set because the order of announcements is not fixed here. The size check that
    // follows rules out repeats: the first folder loses two items and gains one, yet appears once.
    EXPECT_EQ(QSet<QUrl>(announced.begin(), announced.end()),
              (QSet<QUrl>{ dir.url(), elsewhere.url() }));
    EXPECT_EQ(announced.size(), 2) << "each folder is announced once";
    clock.runPending();
    EXPECT_EQ(BrowserState::shared().selection(), created);
}

TEST_F(NewFolderCoordinatorTest, ItemsOnAnotherFileSystemAreMovedToo)
{
    // A plain rename cannot cross file systems, so this item takes another route than those in the
    // other cases. A machine with a single file system skips the test.
    auto other = folderOnAnotherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system";
    const QString item = other->filePath(QStringLiteral("far.txt"));
    QFile file(item);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("far");
    // Closing writes out the buffered bytes before the file is moved.
    file.close();
    coordinator.promptWithSelection(dir.url(), { QUrl::fromLocalFile(item) });

    ASSERT_TRUE(coordinator.commit(QStringLiteral("Gathered")));
    EXPECT_TRUE(QFileInfo(dir.path("Gathered/far.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(item));
}

TEST_F(NewFolderCoordinatorTest, AFailedMoveIsLoggedAndTheRestStillMove)
{
    TestDir elsewhere;
    dir.makeFile("same.txt", "mine");
    elsewhere.makeFile("same.txt", "theirs");
    dir.makeFile("last.txt", "last");
    // The order matters. The first same.txt claims the name in the new folder, the second then
    // collides with it, the third item has no source, and the last one shows that the loop goes on
    // after two failures.
    coordinator.promptWithSelection(dir.url(), { dir.url("same.txt"), elsewhere.url("same.txt"),
                                                 dir.url("missing.txt"), dir.url("last.txt") });
    platform::LogRecorder log;

    const auto created = coordinator.commit(QStringLiteral("Merged"));

    ASSERT_TRUE(created);
    const auto destination = dir.path("Merged/same.txt");
    // The full list is compared, so successful moves must log nothing and the two failures must
    // appear in the order of the items.
    EXPECT_EQ(log.lines(), QStringList({ "[Quaddle] move " + elsewhere.path("same.txt") + " → "
                                                 + destination + " failed: File exists",
                                         "[Quaddle] move " + dir.path("missing.txt") + " → "
                                                 + dir.path("Merged/missing.txt")
                                                 + " failed: No such file or directory" }));
    QFile moved(destination);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "mine") << "a move never replaces what is there";
    EXPECT_TRUE(QFileInfo::exists(elsewhere.path("same.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.path("Merged/last.txt")));
    // Nothing left the other folder, since its only item failed to move, so only the parent of the
    // new folder is posted.
    EXPECT_EQ(announced, QList<QUrl>{ dir.url() }) << "the failed item's folder did not change";
    EXPECT_TRUE(alerts.alerts().empty());
    clock.runPending();
    EXPECT_EQ(BrowserState::shared().selection(), created);
}

TEST_F(NewFolderCoordinatorTest, MenuItemsCarryTheirTargetAndAskForANewFolder)
{
    // The caller owns the returned actions, hence the unique pointers.
    std::unique_ptr<QAction> plain(NewFolderCoordinator::menuItem(dir.url()));
    std::unique_ptr<QAction> suffixed(
            NewFolderCoordinator::menuItem(dir.url(), QStringLiteral("“Projects”")));
    // None of these exists on disk; building the item and opening the prompt need only the URLs.
    // Their number, 3, goes into the menu text.
    const QList<QUrl> items{ dir.url("a"), dir.url("b"), dir.url("c") };
    std::unique_ptr<QAction> selection(NewFolderCoordinator::selectionMenuItem(dir.url(), items));

    EXPECT_EQ(plain->text(), "New Folder");
    EXPECT_EQ(suffixed->text(), "New Folder in “Projects”");
    EXPECT_EQ(selection->text(), "New Folder with Selection (3 Items)");
    for (const auto *action : { plain.get(), suffixed.get(), selection.get() })
        EXPECT_TRUE(action->shortcut().isEmpty());

    // The action carries its target in its data as a plain QObject pointer, so the cast also
    // checks which kind of target was attached.
    auto *target = qobject_cast<NewFolderSelectionTarget *>(selection->data().value<QObject *>());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->parent(), selection.get()) << "the item keeps its target alive";
    EXPECT_EQ(target->folder(), dir.url());
    EXPECT_EQ(target->items(), items);

    // Triggering only opens the prompt; no folder is created and nothing moves until commit.
    selection->trigger();
    EXPECT_EQ(coordinator.promptingIn(), dir.url());
    EXPECT_EQ(coordinator.pendingMove(), items);
    EXPECT_EQ(coordinator.proposedName(), "New Folder With Items");

    TestDir other;
    std::unique_ptr<QAction> otherItem(NewFolderCoordinator::menuItem(other.url()));
    ASSERT_NE(qobject_cast<NewFolderActionTarget *>(otherItem->data().value<QObject *>()), nullptr);
    // The prompt from the selection item is still open, so this also shows that a plain item drops
    // the pending items of an earlier request.
    otherItem->trigger();
    EXPECT_EQ(coordinator.promptingIn(), other.url());
    EXPECT_TRUE(coordinator.pendingMove().isEmpty());
    EXPECT_EQ(coordinator.proposedName(), "untitled folder");
}
