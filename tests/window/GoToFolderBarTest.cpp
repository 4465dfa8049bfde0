/*
 * Tests the go-to-folder bar in two layers: the suggestions for a typed text, asked for directly
 * over real folders, and the bar itself in an active window. The bar's tests send keys and clicks,
 * run animations and deferred work on a manual clock, and read the outcome from the bar, the
 * BrowserState, the path history and the beep recorder. An open bar holds a key monitor that
 * handles Up, Down and Return ahead of the text field. Closing the bar or destroying it has to
 * remove that monitor, and several tests check this.
 */
#include "GoToFolderBar.h"

#include "BrowserState.h"
#include "GoToFolderButton.h"
#include "GoToSuggestionRow.h"
#include "GoToSuggestions.h"
#include "PathHistoryStore.h"
#include "SmartFolders.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "core/FileURL.h"
#include "events/EventMonitors.h"
#include "events/KeyCode.h"
#include "settings/UserDefaults.h"
#include "testing/BeepRecorder.h"
#include "testing/ManualClock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::FileURL;
using platform::ManualClock;

namespace {

// No answer and an empty answer both come out as an empty list. Tests that must tell them apart
// check has_value() themselves.
QStringList names(const std::optional<QList<QUrl>> &urls)
{
    QStringList list;
    for (const QUrl &url : urls.value_or(QList<QUrl>()))
        list.append(FileURL::lastPathComponent(url));
    return list;
}

/// A folder with visible and hidden sub-folders, files and links.
class GoToSuggestionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name :
             { "Alpha", "beta", "Gamma", "alphabet", ".secret", ".config", "listed", "Zeta" })
            dir.makeFolder(QString::fromUtf8(name));
        dir.makeFile(QStringLiteral("alpha.txt"), "text");
        dir.makeFile(QStringLiteral(".hidden-file"), "x");
        // This file names the folder "listed", which has no leading dot. The text "li" is expected
        // to suggest nothing, so an entry here hides a folder just as a dot does.
        dir.makeFile(QStringLiteral(".hidden"), "listed\n");
        // QFile::link takes the target first and the link's name second. The three links lead to a
        // folder, to a file and to nothing; only the first may be suggested.
        QFile::link(dir.path(QStringLiteral("Gamma")), dir.path(QStringLiteral("gamma-link")));
        QFile::link(dir.path(QStringLiteral("alpha.txt")), dir.path(QStringLiteral("alpha-link")));
        QFile::link(dir.path(QStringLiteral("nowhere")), dir.path(QStringLiteral("apex-dangling")));
    }

    QString at(const QString &relative) const { return dir.path(relative); }

    TestDir dir;
};

TEST_F(GoToSuggestionsTest, OffersTheSubFoldersTheTextPointsAt)
{
    // A text that names an existing folder is answered with that folder's sub-folders, with or
    // without the slash. So "Alpha" gives nothing, being empty, and does not offer "alphabet",
    // while "." gives the same as the folder itself. Otherwise the last part is a prefix, matched
    // ignoring case: "a" finds Alpha and alphabet but not alpha.txt, alpha-link or apex-dangling.
    // Hidden folders need a prefix that begins with a dot, as ".s" does.
    const struct
    {
        QString text;
        QStringList suggested;
    } cases[] = {
        { at(QString()) + u'/', { "Alpha", "alphabet", "beta", "Gamma", "gamma-link", "Zeta" } },
        { at(QString()), { "Alpha", "alphabet", "beta", "Gamma", "gamma-link", "Zeta" } },
        { at(QStringLiteral("a")), { "Alpha", "alphabet" } },
        { at(QStringLiteral("AL")), { "Alpha", "alphabet" } },
        { at(QStringLiteral("ga")), { "Gamma", "gamma-link" } },
        { at(QStringLiteral(".")), { "Alpha", "alphabet", "beta", "Gamma", "gamma-link", "Zeta" } },
        { at(QStringLiteral(".s")), { ".secret" } },
        { at(QStringLiteral(".C")), { ".config" } },
        { at(QStringLiteral("li")), {} },
        { at(QStringLiteral("Alpha")), {} },
        { QStringLiteral("  \t") + at(QStringLiteral("be")) + QStringLiteral(" "), { "beta" } },
    };
    for (const auto &row : cases) {
        const auto found = GoToSuggestions::suggestions(row.text);
        // A readable place without matches gives an empty list, not nullopt. The ASSERT also
        // guards the dereferences of found below.
        ASSERT_TRUE(found.has_value()) << row.text.toStdString();
        EXPECT_EQ(names(found), row.suggested) << row.text.toStdString();
        for (const QUrl &url : *found)
            EXPECT_TRUE(url.path().endsWith(u'/')) << "folder URLs carry the trailing slash";
    }
}

TEST_F(GoToSuggestionsTest, HasNoneForBlankMissingOrUnreadablePlaces)
{
    dir.makeFolder(QStringLiteral("locked/inside"));
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0));
    // These places cannot be listed at all, or the text is blank, so the answer is nullopt and not
    // an empty list. "alpha.txt/" belongs here because a file is no folder, and "locked/in"
    // because its parent cannot be read, although "inside" exists.
    for (const QString &text :
         { QString(), QStringLiteral("   "), QStringLiteral("\t"), at(QStringLiteral("missing/")),
           at(QStringLiteral("missing/x")), at(QStringLiteral("alpha.txt/")),
           at(QStringLiteral("locked/")), at(QStringLiteral("locked/in")) })
        EXPECT_FALSE(GoToSuggestions::suggestions(text).has_value()) << text.toStdString();
}

TEST_F(GoToSuggestionsTest, ExpandsTheTildeAndListsTheRoot)
{
    // The first two expectations are exact, so the home may hold no visible folder other than
    // Documents and Desktop when this test runs.
    const QString home = QDir::homePath();
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    EXPECT_EQ(names(GoToSuggestions::suggestions(QStringLiteral("~/"))),
              QStringList({ "Desktop", "Documents" }));
    EXPECT_EQ(names(GoToSuggestions::suggestions(QStringLiteral("~"))),
              QStringList({ "Desktop", "Documents" }));
    EXPECT_EQ(names(GoToSuggestions::suggestions(QStringLiteral("~/Doc"))),
              QStringList({ "Documents" }));
    // "~name" stands for that user's home, which for root is expected to be /root. An unknown user
    // leaves the text unchanged, and so does a tilde that is not the first character.
    EXPECT_EQ(GoToSuggestions::expandingTilde(QStringLiteral("~root/x")),
              QStringLiteral("/root/x"));
    EXPECT_EQ(GoToSuggestions::expandingTilde(QStringLiteral("~nosuchuser-q/x")),
              QStringLiteral("~nosuchuser-q/x"));
    EXPECT_EQ(GoToSuggestions::expandingTilde(QStringLiteral("/a/~")), QStringLiteral("/a/~"));

    // "//" matters because the bar fills in exactly this at the root, the path "/" plus a slash.
    // What the root holds differs between machines, so only the limit of eight and the parent
    // folder are checked.
    for (const QString &root : { QStringLiteral("/"), QStringLiteral("//") }) {
        const auto found = GoToSuggestions::suggestions(root);
        ASSERT_TRUE(found.has_value());
        EXPECT_FALSE(found->isEmpty());
        EXPECT_LE(found->size(), 8);
        for (const QUrl &url : *found)
            EXPECT_EQ(FileURL::parentFolder(url), QUrl(QStringLiteral("file:///")));
    }
}

TEST_F(GoToSuggestionsTest, TakesTheFirstEightInTheLocalesOrderCaseIgnored)
{
    TestDir many;
    // Twelve names in mixed case and order. Sorted with case ignored, the eighth is Hotel, so
    // India, Juliet, kilo and lima drop out. Ordering by character code would put the capitals
    // first, and cutting before sorting could keep kilo.
    const QStringList made{ "kilo",  "Echo",  "alpha", "Hotel", "charlie", "Juliet",
                            "delta", "Bravo", "golf",  "India", "Foxtrot", "lima" };
    for (const QString &name : made)
        many.makeFolder(name);
    EXPECT_EQ(names(GoToSuggestions::suggestions(many.path() + u'/')),
              QStringList({ "alpha", "Bravo", "charlie", "delta", "Echo", "Foxtrot", "golf",
                            "Hotel" }));
}

/// The bar over a browser stand-in in a shown, active window, with the
/// button that opens it.
class GoToFolderBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        home = FileURL::folderURL(TestEnvironment::home());
        // ".local" is hidden, so the tests expect only Desktop, Documents and Music, in that
        // order, as rows 0, 1 and 2.
        for (const char *name : { "Documents", "Desktop", "Music", ".local" })
            QDir().mkpath(TestEnvironment::home() + u'/' + QString::fromUtf8(name));
        state = std::make_unique<BrowserState>(home);
        window.resize(720, 460);
        browser = new QWidget(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        button = new GoToFolderButton(&window);
        layout->addWidget(button);
        bar = new GoToFolderBar(*state, browser);
        // The shortcut reaches the bar through the button's action. With the bar as receiver, Qt
        // drops the connection when the bar is destroyed.
        QObject::connect(button->defaultAction(), &QAction::triggered, bar, &GoToFolderBar::open);
        window.show();
        QApplication::setActiveWindow(&window);
        // The bar leaves keys of other windows alone, so the tests need this window to be active
        // before they send any.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the native window and not straight to the field, so that shortcuts and
        // key monitors get their turn as with real typing. windowHandle() is there only once the
        // window has been shown.
        QTest::keyClick(window.windowHandle(), key, modifiers);
        clock.runPending();
    }
    // Only Latin-1 text can be typed this way, since toLatin1() gives 0 for any other character.
    void typeText(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(window.windowHandle(), c.toLatin1());
        clock.runPending();
    }
    void openBar()
    {
        type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        clock.advance(GoToFolderBar::kAnimation);
    }

    ManualClock clock;
    platform::BeepRecorder beeps;
    QUrl home;
    // Declared before the window, and so destroyed after it: the bar, which was built on this
    // state, goes first.
    std::unique_ptr<BrowserState> state;
    QWidget window;
    QWidget *browser{ nullptr };
    GoToFolderButton *button{ nullptr };
    GoToFolderBar *bar{ nullptr };
};

TEST_F(GoToFolderBarTest, CommandShiftGOpensAtTheCurrentFolderWithItsSubFolders)
{
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Go to folder… (Ctrl+Shift+G)"));
    openBar();
    ASSERT_TRUE(bar->isOpen());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), browser->width());
    EXPECT_EQ(bar->text(), TestEnvironment::home() + u'/');
    EXPECT_EQ(bar->field()->text(), bar->text());
    EXPECT_TRUE(bar->field()->hasFocus()) << "on the turn after opening";
    EXPECT_EQ(names(bar->suggestions()), QStringList({ "Desktop", "Documents", "Music" }));
    EXPECT_EQ(bar->suggestionRows().size(), 3);
    EXPECT_EQ(bar->suggestionRows().first()->path(), TestEnvironment::home() + "/Desktop");
    EXPECT_FALSE(bar->selectedSuggestion().has_value());
    EXPECT_TRUE(bar->hasKeyMonitor());
}

TEST_F(GoToFolderBarTest, OpeningAtTheRootOrOnRecentsPrefillsThePathAndASlash)
{
    // The bar opens with the current path and a slash added, which at the root gives two slashes.
    state->navigate(QUrl(QStringLiteral("file:///")));
    openBar();
    EXPECT_EQ(bar->text(), QStringLiteral("//"));
    EXPECT_FALSE(bar->suggestions().isEmpty());
    bar->close();

    // Recents has the path "/recents", which is no folder on disk. So nothing is suggested, and
    // Return beeps, keeps the bar open and leaves the location as it is.
    state->navigate(SmartFolders::recents());
    openBar();
    EXPECT_EQ(bar->text(), QStringLiteral("/recents/"));
    EXPECT_TRUE(bar->suggestions().isEmpty());
    type(Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(bar->isOpen());
    EXPECT_EQ(state->currentURL(), SmartFolders::recents());
}

TEST_F(GoToFolderBarTest, TheArrowsMoveTheHighlightAndReturnFillsInThenCommits)
{
    openBar();
    QStringList passed;
    // Added after the bar's own monitor, so it records only the keys that the bar lets through. It
    // returns the event unchanged and so takes nothing away itself.
    const auto watcher = platform::EventMonitors::addLocalKeyDownMonitor(
            [&](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                passed.append(QString::number(event.keyCode()));
                return event;
            });
    type(Qt::Key_Up);
    EXPECT_FALSE(bar->selectedSuggestion().has_value());
    EXPECT_EQ(passed, QStringList{ QString::number(platform::KeyCode::upArrow) })
            << "Up without a highlight goes on to the field";
    passed.clear();

    // With three rows the highlight stops at 2 on a further Down and does not wrap round. Up from
    // row 0 removes it. The last two steps leave it on row 1, Documents, for the Return below.
    const struct
    {
        Qt::Key key;
        std::optional<int> highlight;
    } steps[] = { { Qt::Key_Down, 0 },          { Qt::Key_Down, 1 }, { Qt::Key_Down, 2 },
                  { Qt::Key_Down, 2 },          { Qt::Key_Up, 1 },   { Qt::Key_Up, 0 },
                  { Qt::Key_Up, std::nullopt }, { Qt::Key_Down, 0 }, { Qt::Key_Down, 1 } };
    for (const auto &step : steps) {
        type(step.key);
        EXPECT_EQ(bar->selectedSuggestion(), step.highlight);
        // Comparing an empty optional with a number gives false, so without a highlight no row may
        // be lit.
        for (int i = 0; i < bar->suggestionRows().size(); ++i)
            EXPECT_EQ(bar->suggestionRows()[i]->isHighlighted(), step.highlight == i);
    }
    EXPECT_TRUE(passed.isEmpty()) << "the moves are swallowed";

    // With a highlight, Return only copies the row's path into the text and clears the highlight.
    // The next Return then finds none and commits.
    type(Qt::Key_Return);
    EXPECT_EQ(bar->text(), TestEnvironment::home() + QStringLiteral("/Documents/"));
    EXPECT_FALSE(bar->selectedSuggestion().has_value());
    EXPECT_TRUE(bar->isOpen()) << "filling in does not commit";
    EXPECT_EQ(state->currentURL(), home);
    EXPECT_TRUE(passed.isEmpty());

    type(Qt::Key_Return);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(state->currentURL(),
              QUrl::fromLocalFile(TestEnvironment::home() + QStringLiteral("/Documents/")));
    EXPECT_EQ(PathHistoryStore::shared().combined().value(0),
              TestEnvironment::home() + QStringLiteral("/Documents/"));
    // The monitor goes as soon as the bar closes, while the bar itself stays visible until the
    // closing animation has run.
    EXPECT_FALSE(bar->hasKeyMonitor());
    clock.advance(GoToFolderBar::kAnimation);
    EXPECT_FALSE(bar->isVisible());
    // The monitor's lambda refers to the local list passed, so it must be removed before the test
    // returns.
    platform::EventMonitors::removeMonitor(watcher);
}

TEST_F(GoToFolderBarTest, CommittingRecordsTheTypedTextAndGoesToTheFolder)
{
    // The history keeps the text as typed, only trimmed, while the location is resolved. "
    // ~/Desktop/../Documents \n" is recorded as "~/Desktop/../Documents" but leads to the home's
    // Documents folder.
    const struct
    {
        QString typed;
        std::optional<QString> folder;
        QString recorded;
    } cases[] = {
        { QStringLiteral("~/Music"), TestEnvironment::home() + QStringLiteral("/Music/"),
          QStringLiteral("~/Music") },
        { QStringLiteral("  ~/Desktop/../Documents \n"),
          TestEnvironment::home() + QStringLiteral("/Documents/"),
          QStringLiteral("~/Desktop/../Documents") },
        { QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/") },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.typed.toStdString());
        openBar();
        bar->setText(row.typed);
        type(Qt::Key_Return);
        EXPECT_FALSE(bar->isOpen());
        EXPECT_EQ(state->currentURL(), QUrl::fromLocalFile(*row.folder));
        EXPECT_EQ(PathHistoryStore::shared().combined().value(0), row.recorded);
    }
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(GoToFolderBarTest, AFileOrAMissingPathBeepsAndABlankTextCloses)
{
    // The file has to exist, so that the first refusal is for not being a folder and only the
    // second for being missing.
    QFile file(TestEnvironment::home() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    openBar();
    for (const QString &refused : { TestEnvironment::home() + QStringLiteral("/notes.txt"),
                                    TestEnvironment::home() + QStringLiteral("/missing") }) {
        bar->setText(refused);
        QTest::mouseClick(bar->goButton(), Qt::LeftButton);
        EXPECT_TRUE(bar->isOpen());
        EXPECT_EQ(bar->text(), refused) << "the text stays";
    }
    // One beep for each refused path. The blank text below closes the bar and must leave the count
    // at 2.
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_TRUE(PathHistoryStore::shared().combined().isEmpty()) << "nothing recorded";
    EXPECT_EQ(state->currentURL(), home);

    bar->setText(QStringLiteral("   "));
    type(Qt::Key_Return);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(beeps.count(), 2) << "silently";
}

TEST_F(GoToFolderBarTest, EscapeAndCancelCloseAndTheNextOpeningStartsAfresh)
{
    openBar();
    typeText(QStringLiteral("Doc"));
    type(Qt::Key_Escape);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_TRUE(bar->suggestions().isEmpty());
    EXPECT_FALSE(bar->hasKeyMonitor());

    // The next opening has to start from this new location; neither "Doc" nor the earlier folder
    // may come back.
    state->navigate(FileURL::folderURL(TestEnvironment::home() + QStringLiteral("/Music")));
    openBar();
    EXPECT_EQ(bar->text(), TestEnvironment::home() + QStringLiteral("/Music/"));
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(state->currentURL(), FileURL::folderURL(TestEnvironment::home() + "/Music"));
}

TEST_F(GoToFolderBarTest, AClickedSuggestionFillsInItsPath)
{
    openBar();
    // Puts the highlight on row 0 first, so that the check below shows the click clearing it.
    type(Qt::Key_Down);
    GoToSuggestionRow *music = bar->suggestionRows().at(2);
    QTest::mouseClick(music, Qt::LeftButton);
    EXPECT_EQ(bar->text(), TestEnvironment::home() + QStringLiteral("/Music/"));
    EXPECT_FALSE(bar->selectedSuggestion().has_value());
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_TRUE(bar->isOpen());
}

TEST_F(GoToFolderBarTest, TheHistoryMenuOffersTwentyPathsAsStoredWithoutCommitting)
{
    openBar();
    // An empty history still gives one item, a disabled one that only carries a message.
    QList<QAction *> items = bar->historyItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), QStringLiteral("No recent paths"));
    EXPECT_FALSE(items.first()->isEnabled());

    // Records path-0 to path-24. The menu lists the newest first and stops at twenty, so it runs
    // from path-24 to path-5.
    for (int i = 0; i < 25; ++i)
        PathHistoryStore::shared().record(QStringLiteral("~/path-%1").arg(i));
    items = bar->historyItems();
    ASSERT_EQ(items.size(), 20);
    EXPECT_EQ(items.first()->text(), QStringLiteral("~/path-24"));
    EXPECT_EQ(items.last()->text(), QStringLiteral("~/path-5"));
    // Item 3 is path-21, as 24 - 3 = 21. Choosing it puts the stored text into the bar with its
    // tilde unexpanded, and goes nowhere.
    items.at(3)->trigger();
    EXPECT_EQ(bar->text(), QStringLiteral("~/path-21"));
    EXPECT_TRUE(bar->isOpen());
    EXPECT_EQ(state->currentURL(), home);
}

TEST_F(GoToFolderBarTest, KeysOfAnotherWindowAreNotSwallowed)
{
    openBar();
    type(Qt::Key_Down);
    ASSERT_EQ(bar->selectedSuggestion(), 0);

    QWidget preferences;
    auto *field = new QLineEdit(&preferences);
    preferences.show();
    QApplication::setActiveWindow(&preferences);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preferences));
    field->setFocus();
    QStringList passed;
    // Added after the bar's monitor, so a key that the bar swallowed would be missing from the
    // count.
    const auto watcher = platform::EventMonitors::addLocalKeyDownMonitor(
            [&](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                passed.append(QString::number(event.keyCode()));
                return event;
            });
    for (Qt::Key key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_Return })
        QTest::keyClick(preferences.windowHandle(), key);
    EXPECT_EQ(passed.size(), 3) << "Down, Up and Return reach the other window";
    EXPECT_EQ(bar->selectedSuggestion(), 0) << "and do not move the highlight";
    // Row 0 is still highlighted, so a Return handled by the bar would have filled in the Desktop
    // path. The unchanged text shows that it was not.
    EXPECT_EQ(bar->text(), TestEnvironment::home() + u'/');
    platform::EventMonitors::removeMonitor(watcher);
}

TEST_F(GoToFolderBarTest, TheKeyMonitorGoesWithTheBarWhenTheBrowserIsReplaced)
{
    // Other monitors may already be registered, so the test compares with this starting count and
    // not with zero.
    const int before = platform::EventMonitors::monitorCount();
    openBar();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before + 1);
    // Opening an open bar must drop the old monitor when it adds the new one; otherwise the count
    // would be before + 2.
    openBar();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before + 1) << "opening again replaces it";
    // Deletes the bar along with its parent, without close() having been called, so the monitor
    // has to go with the bar's destruction.
    delete browser;
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before);
    // A monitor left behind would run for these keys on a bar that no longer exists. Getting
    // through both without a crash is the check.
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    SUCCEED() << "no key reaches a bar that is gone";
}

} // namespace
