/*
 * Tests the state behind a browser window: current folder, history, search text, sorting and
 * selection. Navigation moves folders between the back and forward stacks and clears the
 * selection, but leaves search and view mode alone. The selection is a set of URLs plus one
 * anchor, from which a range is extended over the order shown on screen. Two further groups check
 * the raw strings of the view modes and sort keys, and the URL that stands for the recent items.
 */
#include "BrowserState.h"
#include "SmartFolders.h"
#include "SortKey.h"
#include "ViewMode.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Keeps a trailing slash as given. QUrl treats paths with and without it as different, so folders
// are written with the slash and files without.
QUrl folder(const char *path)
{
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

class BrowserStateTest : public testing::Test
{
protected:
    const QUrl home = folder("/home/u/");
    const QUrl docs = folder("/home/u/Documents/");
    const QUrl music = folder("/home/u/Music/");
    const QUrl a = folder("/home/u/a.txt");
    const QUrl b = folder("/home/u/b.txt");
    const QUrl c = folder("/home/u/c.txt");
    const QUrl d = folder("/home/u/d.txt");
    // Must stay below home: members are initialised in the order they are declared, and the state
    // starts from that URL.
    BrowserState state{ home };
};

} // namespace

TEST_F(BrowserStateTest, StartsInColumnsByNameWithNothingSelected)
{
    EXPECT_EQ(state.currentURL(), home);
    EXPECT_EQ(state.viewMode(), ViewMode::columns);
    EXPECT_EQ(state.sortKey(), SortKey::name);
    EXPECT_TRUE(state.sortAscending());
    EXPECT_TRUE(state.searchText().isEmpty());
    EXPECT_FALSE(state.selection().has_value());
    EXPECT_TRUE(state.selectedURLs().isEmpty());
    EXPECT_TRUE(state.backStack().isEmpty());
    EXPECT_TRUE(state.forwardStack().isEmpty());
}

// A navigation to the folder already shown stops early, so it adds no history and, unlike a real
// one, keeps the selection.
TEST_F(BrowserStateTest, NavigatingToTheCurrentFolderChangesNothing)
{
    state.setSearchText(QStringLiteral("rep"));
    state.selectSingle(a);
    QSignalSpy urlSpy(&state, &BrowserState::currentURLChanged);
    state.navigate(home);
    EXPECT_EQ(urlSpy.count(), 0);
    EXPECT_TRUE(state.backStack().isEmpty());
    EXPECT_EQ(state.selection(), a);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ a }));
    EXPECT_EQ(state.searchText(), QStringLiteral("rep"));
}

TEST_F(BrowserStateTest, NavigatingKeepsSearchAndModeAndEmptiesForwardStack)
{
    state.setSearchText(QStringLiteral("rep"));
    state.setViewMode(ViewMode::list);
    state.navigate(docs);
    state.navigate(music);
    state.goBack();
    state.goBack();
    // Both steps back lead from Music over Documents to home, which leaves two folders to go
    // forward to.
    ASSERT_EQ(state.forwardStack().size(), 2);
    state.selectSingle(a);

    // Music is also on the forward stack, but a new navigation doesn't reuse it: home goes onto
    // the back stack and the forward stack is dropped.
    state.navigate(music);
    EXPECT_EQ(state.currentURL(), music);
    EXPECT_EQ(state.backStack(), QList<QUrl>({ home }));
    EXPECT_TRUE(state.forwardStack().isEmpty());
    EXPECT_EQ(state.searchText(), QStringLiteral("rep"));
    EXPECT_EQ(state.viewMode(), ViewMode::list);
    EXPECT_FALSE(state.selection().has_value());
    EXPECT_TRUE(state.selectedURLs().isEmpty());
}

// With nothing to return to, both calls leave the selection alone too, although a real move clears
// it.
TEST_F(BrowserStateTest, BackAndForwardWithEmptyStacksChangeNothing)
{
    state.selectSingle(a);
    state.goBack();
    state.goForward();
    EXPECT_EQ(state.currentURL(), home);
    EXPECT_EQ(state.selection(), a);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ a }));
}

TEST_F(BrowserStateTest, BackThenForwardReturnsWithSelectionsCleared)
{
    state.navigate(docs);
    state.selectSingle(a);
    state.goBack();
    EXPECT_EQ(state.currentURL(), home);
    EXPECT_EQ(state.forwardStack(), QList<QUrl>({ docs }));
    // Selected again after going back, so that the final checks prove that going forward clears
    // the selection by itself.
    state.selectSingle(b);
    state.goForward();
    EXPECT_EQ(state.currentURL(), docs);
    EXPECT_EQ(state.backStack(), QList<QUrl>({ home }));
    EXPECT_TRUE(state.forwardStack().isEmpty());
    EXPECT_FALSE(state.selection().has_value());
    EXPECT_TRUE(state.selectedURLs().isEmpty());
}

TEST_F(BrowserStateTest, GoingBackToTheCurrentFolderStillPushesForward)
{
    state.navigate(docs);
    // The column browser writes the current folder directly, without history.
    state.setCurrentURL(home);
    // The back stack still holds home from the navigation. Going back doesn't compare it with the
    // current folder, so home is pushed forward although the folder stays the same.
    state.goBack();
    EXPECT_EQ(state.currentURL(), home);
    EXPECT_EQ(state.forwardStack(), QList<QUrl>({ home }));
}

TEST_F(BrowserStateTest, ToggleRemovesAndAddsAndMovesTheAnchor)
{
    state.selectSingle(a);
    // Removing the last member leaves no anchor either.
    state.toggleSelection(a);
    EXPECT_TRUE(state.selectedURLs().isEmpty());
    EXPECT_FALSE(state.selection().has_value());

    state.selectSingle(a);
    state.toggleSelection(b);
    EXPECT_EQ(state.selection(), b) << "the added item becomes the anchor";
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ a, b }));

    state.toggleSelection(a);
    EXPECT_EQ(state.selection(), b) << "removing a non-anchor keeps the anchor";
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ b }));

    // Adding the item makes it the anchor, so the second toggle removes the anchor itself. Only
    // the second file is left here to take its place.
    state.toggleSelection(c);
    state.toggleSelection(c);
    ASSERT_TRUE(state.selection().has_value());
    EXPECT_TRUE(state.selectedURLs().contains(*state.selection()))
            << "removing the anchor picks a remaining member";
}

TEST_F(BrowserStateTest, ExtendSelectionSelectsTheRangeInBothDirections)
{
    const QList<QUrl> order{ a, b, c, d };
    state.selectSingle(b);
    // The range runs from the anchor to the target, both included, by their places in the given
    // order.
    state.extendSelection(d, order);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ b, c, d }));
    EXPECT_EQ(state.selection(), d);

    // Now the target stands before the anchor, so the range must be taken upwards.
    state.selectSingle(c);
    state.extendSelection(a, order);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ a, b, c }));
    EXPECT_EQ(state.selection(), a);

    // The new anchor is the clicked item; items outside the new range drop.
    state.extendSelection(b, order);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ a, b }));
}

TEST_F(BrowserStateTest, ExtendSelectionFallsBackToSingleSelection)
{
    const QList<QUrl> order{ a, b, c };
    // Nothing is selected yet, so there is no anchor to extend from and the target is selected
    // alone.
    state.extendSelection(b, order);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ b }));

    state.selectSingle(d); // the anchor is not in the shown order
    state.extendSelection(c, order);
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ c }));
    EXPECT_EQ(state.selection(), c);

    state.extendSelection(d, order); // the target is not in the shown order
    EXPECT_EQ(state.selectedURLs(), QSet<QUrl>({ d }));
}

TEST_F(BrowserStateTest, EveryWriteNotifiesAfterTheValueIsStored)
{
    QSignalSpy spy(&state, &BrowserState::searchTextChanged);
    QString seen;
    // A lambda connected without a context object runs directly inside the setter, so it records
    // what the getter returns at the moment of the signal.
    QObject::connect(&state, &BrowserState::searchTextChanged, [&] { seen = state.searchText(); });
    state.setSearchText(QStringLiteral("x"));
    state.setSearchText(QStringLiteral("x"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(seen, QStringLiteral("x"));
}

TEST(RawValues, MatchExactlyAndListCasesInOrder)
{
    QStringList modes;
    for (auto mode : ViewMode::allCases())
        modes << mode.rawValue();
    // The order matters as well as the spelling, as the lists are compared element by element.
    EXPECT_EQ(modes, QStringList({ "icons", "list", "columns" }));

    QStringList keys;
    for (auto key : SortKey::allCases()) {
        keys << key.rawValue();
        EXPECT_EQ(SortKey::fromRawValue(key.rawValue()), key);
    }
    EXPECT_EQ(keys, QStringList({ "name", "dateModified", "dateAdded", "size", "kind" }));
    // Matching is case-sensitive, and an unknown or empty string gives no value instead of a
    // default.
    EXPECT_FALSE(SortKey::fromRawValue(QStringLiteral("Name")).has_value());
    EXPECT_FALSE(ViewMode::fromRawValue(QString()).has_value());
}

TEST(SmartFolders, RecentsIsAStableNonFileLocation)
{
    EXPECT_EQ(SmartFolders::recents(), SmartFolders::recents());
    EXPECT_EQ(SmartFolders::recents().toString(), QStringLiteral("quaddle:///recents"));
    EXPECT_EQ(SmartFolders::recents().path(), QStringLiteral("/recents"));
    // The path equals that of a real file location, so the scheme alone keeps the two apart. A
    // check based on the path would take a folder named recents at the root for the smart folder.
    EXPECT_NE(SmartFolders::recents(), QUrl::fromLocalFile(QStringLiteral("/recents")));
    EXPECT_TRUE(SmartFolders::isSmartFolder(SmartFolders::recents()));
    EXPECT_FALSE(SmartFolders::isSmartFolder(QUrl::fromLocalFile(QStringLiteral("/recents"))));
}
