/*
 * Hosts a FileBrowserView in a test window and checks what it shows: its layout, the content for
 * each view mode, the item count, Recents, the path bar, the inspector, and the prompt and bar
 * laid over it. The tests change the shared state, post a folder change or send keys, run the
 * manual clock's pending work, and then read the browser's child widgets. Reading goes through
 * helpers that work alike for the list, the grid and the columns. A parameterized suite also takes
 * differences of a running listing total, to pin how often a change may read the folder.
 */
#include "FileBrowserView.h"

#include "BrowserFixture.h"
#include "BrowserToolbar.h"
#include "FolderDidChange.h"
#include "GoToFolderBar.h"
#include "GoToFolderButton.h"
#include "InspectorPane.h"
#include "LocationHeader.h"
#include "MiniBrowserView.h"
#include "NewFolderCoordinator.h"
#include "NewFolderPrompt.h"
#include "PathBar.h"
#include "QtPrinters.h"
#include "Sidebar.h"
#include "SmartFolders.h"
#include "settings/UserDefaults.h"
#include "views/ColumnPane.h"
#include "views/ColumnsView.h"
#include "views/FileListView.h"
#include "views/FolderListing.h"
#include "views/IconGridView.h"
#include "views/ListingFeed.h"
#include "views/ListingView.h"

#include <QLabel>
#include <QToolButton>

#include <typeinfo>

namespace {

class FileBrowserViewTest : public BrowserFixture
{
protected:
    // Call this before count() or shownNames(), which both read through m_browser. A second call
    // points m_browser at a new browser built on the same state, settings and stores, which is how
    // the inspector test imitates a relaunch.
    FileBrowserView *showBrowser(QSize size = QSize(900, 560))
    {
        m_browser = host(
                new FileBrowserView(state(), watcher(), settings(), recents(), favorites()), size);
        return m_browser;
    }

    QString count() const { return m_browser->itemCountLabel()->text(); }

    /// The names the content lists, in order: the list's or the grid's, or
    /// the deepest column's.
    QStringList shownNames() const
    {
        // Stays empty when the content is neither a ListingView nor a ColumnsView. The names keep
        // the order of the entries, so comparing the result checks sorting as well as membership.
        QList<FileEntry> entries;
        if (auto *listing = qobject_cast<ListingView *>(m_browser->content())) {
            entries = listing->entries();
        } else if (auto *columns = qobject_cast<ColumnsView *>(m_browser->content())) {
            // Panes count from zero, so with three panes the deepest is pane 2. A null pane leaves
            // the list empty.
            if (ColumnPane *deepest = columns->pane(columns->paneCount() - 1))
                entries = deepest->entries();
        }
        QStringList names;
        for (const FileEntry &entry : entries)
            names << platform::FileURL::lastPathComponent(entry.url);
        return names;
    }

    /// Recents answering with the home's files, in the given order.
    void answerRecents(const QStringList &names)
    {
        // The items point at real files in the home. They all get the same timestamp, so a date
        // cannot be what puts them in order: the expected order is that of the names passed in.
        make(names);
        QList<platform::MetadataItem> items;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QString &name : names)
            items.append({ homePath(name), std::nullopt, now });
        recents().start();
        query().setResults(items);
        // The clock runs until the store has taken in the results. A failed ASSERT here leaves
        // this helper only, and the calling test goes on.
        ASSERT_TRUE(m_clock.runUntil([&] { return recents().entries().size() == names.size(); }));
    }

    // A running total over all listings, not those of one browser, so tests take it before and
    // after a step and compare the difference.
    quint64 listings() const { return FolderListing::totalListings(); }

    FileBrowserView *m_browser{ nullptr };
};

TEST_F(FileBrowserViewTest, LaysOutTheSidebarTheColumnAndTheStrip)
{
    make({ "Documents/", "notes.txt" });
    showBrowser();
    const QRect frame = m_browser->rect();
    EXPECT_EQ(m_browser->sidebar()->geometry().left(), 0);
    EXPECT_EQ(m_browser->sidebar()->width(), Sidebar::kWidth);
    const QRect toolbar = m_browser->toolbar()->geometry();
    // The sidebar covers x from 0 to kWidth - 1 and the rule covers kWidth itself, which puts the
    // toolbar at kWidth + 1. mapTo gives the position in the browser's coordinates, whatever the
    // toolbar's parent is.
    EXPECT_EQ(m_browser->toolbar()->mapTo(m_browser, QPoint(0, 0)).x(), Sidebar::kWidth + 1)
            << "after the one-point rule";
    EXPECT_EQ(toolbar.top(), 0);
    ASSERT_NE(m_browser->content(), nullptr);
    const QRect content(m_browser->content()->mapTo(m_browser, QPoint(0, 0)),
                        m_browser->content()->size());
    const QRect inspector(m_browser->inspector()->mapTo(m_browser, QPoint(0, 0)),
                          m_browser->inspector()->size());
    EXPECT_GT(content.top(), toolbar.bottom());
    EXPECT_EQ(inspector.width(), InspectorPane::kWidth);
    // QRect::right() is the last pixel inside, left + width - 1. Two rectangles that end together
    // therefore have equal right() values, and neighbours differ by one.
    EXPECT_EQ(inspector.right(), frame.right());
    // If the content's last pixel is 599, the rule is at 600 and the inspector starts at 601,
    // which is 599 + 2.
    EXPECT_EQ(inspector.left(), content.right() + 2) << "a one-point rule between them";
    QWidget *strip = m_browser->itemCountLabel()->parentWidget();
    EXPECT_EQ(strip->height(), FileBrowserView::kStripHeight);
    // Top plus height is one past the last row, so it is compared with the frame's height and not
    // with its bottom().
    EXPECT_EQ(strip->mapTo(m_browser, QPoint(0, 0)).y() + strip->height(), frame.height());
    EXPECT_EQ(strip->width(), frame.width());
    EXPECT_EQ(m_browser->pathBar()->height(), FileBrowserView::kStripLeadingHeight);
    EXPECT_LT(m_browser->goToButton()->geometry().right(),
              m_browser->itemCountLabel()->geometry().left());
    // The label's geometry is relative to the strip, which is as wide as the frame. The -1 turns
    // the width into the last pixel: in a frame 900 wide the label ends at 899 less the inset.
    EXPECT_EQ(m_browser->itemCountLabel()->geometry().right(),
              frame.width() - 1 - FileBrowserView::kStripHorizontalInset);
    EXPECT_FALSE(m_browser->goToBar()->isVisible());
    EXPECT_FALSE(m_browser->newFolderPrompt()->isVisible());
}

TEST_F(FileBrowserViewTest, ShowsTheListingOfTheViewModeAndRecentsAlwaysAsAList)
{
    make({ "Documents/" });
    showBrowser();
    // The rows run in one browser, so each is also a switch from the row before. The fourth goes
    // from columns in the home to Recents with the icons mode set, and must come out as a list.
    const struct
    {
        QUrl location;
        ViewMode mode;
        FileBrowserView::Content content;
        // A reference, because type_info cannot be copied. The objects that typeid names live as
        // long as the program, so it cannot dangle.
        const std::type_info &type;
    } cases[] = {
        { homeURL(), ViewMode::icons, FileBrowserView::Content::icons, typeid(IconGridView) },
        { homeURL(), ViewMode::list, FileBrowserView::Content::list, typeid(FileListView) },
        { homeURL(), ViewMode::columns, FileBrowserView::Content::columns, typeid(ColumnsView) },
        { SmartFolders::recents(), ViewMode::icons, FileBrowserView::Content::list,
          typeid(FileListView) },
        { SmartFolders::recents(), ViewMode::columns, FileBrowserView::Content::list,
          typeid(FileListView) },
        { homeURL("Documents/"), ViewMode::list, FileBrowserView::Content::list,
          typeid(FileListView) },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.location.toString().toStdString() + " "
                     + row.mode.rawValue().toStdString());
        state().navigate(row.location);
        state().setViewMode(row.mode);
        m_clock.runPending();
        EXPECT_EQ(m_browser->contentKind(), row.content);
        ASSERT_NE(m_browser->content(), nullptr);
        // typeid of a dereferenced polymorphic pointer gives the type of the actual widget, not of
        // the declared one. It would throw on null, hence the ASSERT before it. Together with
        // contentKind() this checks that the kind the browser reports matches the widget it shows.
        EXPECT_EQ(typeid(*m_browser->content()), row.type);
        EXPECT_TRUE(m_browser->content()->isVisible());
    }
}

TEST_F(FileBrowserViewTest, CountsOneItemAndManyItemsAlsoNone)
{
    // The files add up from row to row, since nothing is removed: none, then one, then two more,
    // which makes three. "Folder/" counts as one item like a file.
    const struct
    {
        QStringList made;
        QString count;
    } cases[] = {
        { {}, QStringLiteral("0 items") },
        { { "one.txt" }, QStringLiteral("1 item") },
        { { "two.txt", "Folder/" }, QStringLiteral("3 items") },
    };
    make({ "Box/" });
    state().navigate(homeURL("Box/"));
    showBrowser();
    for (const auto &row : cases) {
        QStringList inBox;
        for (const QString &name : row.made)
            inBox << QStringLiteral("Box/") + name;
        // For the first row the list is empty, so nothing is made and the posted change has to
        // leave the count at zero.
        make(inBox);
        postFolderDidChange(homeURL("Box/"));
        m_clock.runPending();
        EXPECT_EQ(count(), row.count);
    }
    // The number is written as plain digits, without grouping separators.
    EXPECT_EQ(FileBrowserView::itemCountText(1000000), QStringLiteral("1000000 items"));

    // A folder that cannot be read lists as empty.
    make({ "Locked/inside.txt" });
    QFile::setPermissions(homePath("Locked"), QFile::Permissions());
    state().navigate(homeURL("Locked/"));
    m_clock.runPending();
    EXPECT_EQ(count(), QStringLiteral("0 items"));
    // Gives the owner access again. Without it the folder's contents could not be listed or
    // deleted afterwards.
    QFile::setPermissions(homePath("Locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileBrowserViewTest, RecentsStopTheWatcherStartTheQueryAndShowTheirHeader)
{
    make({ "Documents/" });
    answerRecents({ "zeta.txt", "Alpha.txt", "beta.md" });
    // Icons are set so that the list shown for Recents cannot simply be the result of the view
    // mode.
    state().setViewMode(ViewMode::icons);
    showBrowser();
    ASSERT_EQ(watcher().watchedURL(), homeURL());
    state().navigate(SmartFolders::recents());
    m_clock.runPending();
    EXPECT_FALSE(watcher().watchedURL().has_value()) << "the watcher is stopped";
    EXPECT_TRUE(recents().isActive());
    // Sorting by name would give Alpha.txt, beta.md, zeta.txt, so this order can only come from
    // the store.
    EXPECT_EQ(shownNames(), QStringList({ "zeta.txt", "Alpha.txt", "beta.md" }))
            << "in the store's order, as a list whatever the mode";
    EXPECT_EQ(count(), QStringLiteral("3 items"));
    EXPECT_FALSE(m_browser->pathBar()->isVisible());
    ASSERT_TRUE(m_browser->locationHeader()->isVisible());
    EXPECT_EQ(m_browser->locationHeader()->symbol(), QStringLiteral("clock"));
    EXPECT_EQ(m_browser->locationHeader()->title(), QStringLiteral("Recents"));
    EXPECT_FALSE(m_browser->locationHeader()->selectionName().has_value());

    state().selectSingle(homeURL("beta.md"));
    m_clock.runPending();
    EXPECT_EQ(m_browser->locationHeader()->selectionName(), QStringLiteral("beta.md"));

    // The text is trimmed and matched anywhere in the name, ignoring case. "  aL \t" becomes "aL"
    // and finds Alpha.txt; "TA" finds zeta.txt and beta.md; a text of blanks filters nothing.
    const struct
    {
        QString search;
        QStringList shown;
    } searches[] = {
        { QStringLiteral("  aL \t"), { "Alpha.txt" } },
        { QStringLiteral("TA"), { "zeta.txt", "beta.md" } },
        { QStringLiteral("   "), { "zeta.txt", "Alpha.txt", "beta.md" } },
        { QStringLiteral("nothing"), {} },
    };
    for (const auto &row : searches) {
        state().setSearchText(row.search);
        m_clock.runPending();
        EXPECT_EQ(shownNames(), row.shown) << row.search.toStdString();
        EXPECT_EQ(count(), FileBrowserView::itemCountText(row.shown.size()));
    }

    // Leaving for a folder watches it; the query goes on.
    state().navigate(homeURL("Documents/"));
    m_clock.runPending();
    EXPECT_EQ(watcher().watchedURL(), homeURL("Documents/"));
    EXPECT_TRUE(recents().isActive());
    // answerRecents() had already started the store before the browser was shown, so going to
    // Recents must not have begun a second gathering.
    EXPECT_EQ(query().gatherCount(), 1) << "started once";
    EXPECT_TRUE(m_browser->pathBar()->isVisible());
    EXPECT_FALSE(m_browser->locationHeader()->isVisible());
}

TEST_F(FileBrowserViewTest, ThePathBarShowsTheFocusedItemAndItsSegmentsNavigateOrSelect)
{
    make({ "Documents/Work/plan.txt" });
    state().navigate(homeURL("Documents/Work/"));
    state().setViewMode(ViewMode::list);
    // The extra width leaves free space to the right of the segments, which the last click of this
    // test needs.
    showBrowser(QSize(1400, 560));
    PathBar *bar = m_browser->pathBar();
    EXPECT_EQ(bar->segments().last().url, homeURL("Documents/Work/"));

    state().selectSingle(homeURL("Documents/Work/plan.txt"));
    m_clock.runPending();
    ASSERT_EQ(bar->segments().last().url, homeURL("Documents/Work/plan.txt"));
    // Indexes are counted from the end, so they hold however deep the home lies: plan.txt is last,
    // Work is one before it and Documents two before it.
    const int file = int(bar->segments().size()) - 1;
    const int documents = file - 2;
    ASSERT_EQ(bar->segments().at(documents).title, QStringLiteral("Documents"));

    click(bar, bar->segmentRect(file).center());
    EXPECT_EQ(state().currentURL(), homeURL("Documents/Work/"));
    EXPECT_EQ(state().selection(), homeURL("Documents/Work/plan.txt")) << "the file is selected";
    EXPECT_EQ(state().selectedURLs(), QSet<QUrl>{ homeURL("Documents/Work/plan.txt") });

    // A folder's segment navigates: the folder left goes on the back stack and the selection is
    // cleared. A file's segment, clicked above, leaves the location as it is.
    click(bar, bar->segmentRect(documents).center());
    EXPECT_EQ(state().currentURL(), homeURL("Documents/"))
            << "with its trailing slash, as the listings and the sidebar write it";
    EXPECT_EQ(state().backStack().last(), homeURL("Documents/Work/"));
    EXPECT_FALSE(state().selection().has_value());
    EXPECT_EQ(bar->segments().last().url, homeURL("Documents/"));

    // Beside the segments, nothing happens.
    click(bar, QPoint(bar->width() - 2, bar->height() / 2));
    EXPECT_EQ(state().currentURL(), homeURL("Documents/"));
}

TEST_F(FileBrowserViewTest, TheInspectorToggleHidesThePaneAndTheChoiceOutlivesTheBrowser)
{
    make({ "notes.txt" });
    state().setViewMode(ViewMode::list);
    showBrowser();
    ASSERT_TRUE(m_browser->showInspector()) << "shown unless the user hid it";
    EXPECT_TRUE(m_browser->inspector()->isVisible());
    EXPECT_TRUE(m_browser->inspector()->showsNoSelection());
    state().selectSingle(homeURL("notes.txt"));
    m_clock.runPending();
    EXPECT_EQ(m_browser->inspector()->name(), QStringLiteral("notes.txt"));
    // Taken while the pane is still visible. After hiding, the content must gain the pane's width
    // plus one point for the rule.
    const int contentWidth = m_browser->content()->width();

    click(m_browser->toolbar()->inspectorToggle());
    // Qt lays out again through posted events, so the new content width can be read only after
    // they are delivered.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_browser->inspector()->isVisible());
    EXPECT_EQ(m_browser->content()->width(), contentWidth + InspectorPane::kWidth + 1)
            << "the pane and its rule are gone";
    EXPECT_FALSE(m_browser->toolbar()->inspectorToggle()->isChecked());
    // Presence is checked apart from the value, so that a missing key cannot pass for a stored
    // false.
    EXPECT_TRUE(platform::UserDefaults::standard().contains(FileBrowserView::showInspectorKey));
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(FileBrowserView::showInspectorKey));

    // The next browser, as after a relaunch, starts without it.
    m_panel.reset();
    // The state outlives the old browser, so notes.txt is still selected and the pane can name it
    // once it is shown again.
    showBrowser();
    EXPECT_FALSE(m_browser->showInspector());
    EXPECT_FALSE(m_browser->inspector()->isVisible());
    click(m_browser->toolbar()->inspectorToggle());
    EXPECT_TRUE(m_browser->inspector()->isVisible());
    EXPECT_EQ(m_browser->inspector()->name(), QStringLiteral("notes.txt"))
            << "shown again with the current selection";
}

TEST_F(FileBrowserViewTest, CommandShiftNAsksForANewFolderWhereverTheBrowserIs)
{
    make({ "Documents/" });
    showBrowser();
    NewFolderCoordinator &coordinator = NewFolderCoordinator::shared();
    // Recents is among the locations although it is no folder on disk; the shortcut asks there
    // too.
    for (const QUrl &location : { homeURL(), homeURL("Documents/"), SmartFolders::recents() }) {
        SCOPED_TRACE(location.toString().toStdString());
        state().navigate(location);
        m_clock.runPending();
        type(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(coordinator.promptingIn(), location);
        EXPECT_TRUE(m_browser->newFolderPrompt()->isVisible());
        EXPECT_EQ(m_browser->newFolderPrompt()->geometry(), m_browser->rect());
        // The coordinator is shared, so a prompt left open would carry over into the next
        // location.
        type(Qt::Key_Escape);
        EXPECT_FALSE(coordinator.promptingIn().has_value());
    }
}

TEST_F(FileBrowserViewTest, CommandShiftGOpensTheGoToBarOverTheTopAndThePromptStaysAbove)
{
    make({ "Documents/" });
    showBrowser();
    type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    // Runs the opening animation to its end, so that the geometry read below is the final one.
    m_clock.advance(GoToFolderBar::kAnimation);
    GoToFolderBar *bar = m_browser->goToBar();
    ASSERT_TRUE(bar->isOpen());
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), m_browser->width());
    EXPECT_EQ(bar->text(), homePath() + u'/');

    type(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    NewFolderPrompt *prompt = m_browser->newFolderPrompt();
    ASSERT_TRUE(prompt->isVisible());
    // The bar starts at the top edge and is as wide as the browser, so its middle is the same
    // point in the browser's coordinates. childAt() finds the visible widget on top there, which
    // makes it a test of stacking order.
    const QPoint overBoth(bar->width() / 2, bar->height() / 2);
    EXPECT_EQ(m_browser->childAt(overBoth), prompt) << "the prompt lies over the bar";
    // The shortcut comes again with the prompt already up. Had opening raised the bar to the top,
    // childAt() would now find the bar.
    type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_browser->childAt(overBoth), prompt) << "also when the bar opens again";
}

/// What the content and the item count list, in each view mode.
class FileBrowserListingTest : public FileBrowserViewTest,
                               public testing::WithParamInterface<ViewMode::Value>
{};

TEST_P(FileBrowserListingTest, ListsOncePerChangeForTheContentAndTheCount)
{
    make({ "a.txt", "b.txt", "c.txt" });
    state().setViewMode(GetParam());
    showBrowser();
    EXPECT_EQ(count(), QStringLiteral("3 items"));
    // The last column is how many listings a step may cause. One means that the content and the
    // count share a listing; if each made its own, the difference would be two. A selection and
    // the inspector change no entries, so they cost none.
    const struct
    {
        const char *name;
        std::function<void()> change;
        quint64 listed;
    } steps[] = {
        { "a selection", [&] { state().selectSingle(homeURL("a.txt")); }, 0 },
        { "the sort key", [&] { state().setSortKey(SortKey::size); }, 1 },
        { "the search text", [&] { state().setSearchText(QStringLiteral("b")); }, 1 },
        { "a change on disk",
          [&] {
              // "bb.txt" matches the search text "b" set in the step before, so it has to turn up
              // in the results.
              make({ "bb.txt" });
              postFolderDidChange(homeURL());
          },
          1 },
        { "the inspector", [&] { m_browser->setShowInspector(false); }, 0 },
    };
    for (const auto &step : steps) {
        const quint64 before = listings();
        step.change();
        m_clock.runPending();
        EXPECT_EQ(listings() - before, step.listed) << step.name;
    }
    // The search text still applies: of a.txt, b.txt, c.txt and bb.txt, two names contain "b".
    EXPECT_EQ(count(), QStringLiteral("2 items"));
    EXPECT_EQ(shownNames(), QStringList({ "b.txt", "bb.txt" }));
}

TEST_P(FileBrowserListingTest, AHiddenBrowserDoesNotListUntilItShowsAgain)
{
    make({ "a.txt" });
    state().setViewMode(GetParam());
    showBrowser();
    m_panel->hide();
    const quint64 before = listings();
    make({ "b.txt", "c.txt" });
    postFolderDidChange(homeURL());
    m_clock.runPending();
    // The second change during the hidden time, after the one on disk. A single listing on showing
    // has to cover both: the new files and the reversed order.
    state().setSortAscending(false);
    m_clock.runPending();
    EXPECT_EQ(listings(), before);

    m_panel->show();
    m_clock.runPending();
    EXPECT_EQ(listings(), before + 1);
    EXPECT_EQ(count(), QStringLiteral("3 items"));
    EXPECT_EQ(shownNames(), QStringList({ "c.txt", "b.txt", "a.txt" }));
}

TEST_P(FileBrowserListingTest, ShowingAnotherFolderThanWhenHiddenListsItOnce)
{
    // As the shortcut finds it: the browser hidden over one folder, sent to
    // another meanwhile, and the folder it left changed after it left.
    make({ "Old/one.txt", "New/a.txt", "New/b.txt" });
    state().setViewMode(GetParam());
    state().navigate(homeURL("Old/"));
    showBrowser();
    m_panel->hide();
    state().navigate(homeURL("New/"));
    make({ "Old/two.txt" });
    postFolderDidChange(homeURL("Old/"));
    m_clock.runPending();
    // Taken after the pending work of the hidden time, so the differences below measure only what
    // showing the browser costs.
    const quint64 before = listings();

    m_panel->show();
    m_clock.runPending();
    EXPECT_EQ(listings() - before, 1u);
    EXPECT_EQ(count(), QStringLiteral("2 items"));
    EXPECT_EQ(shownNames(), QStringList({ "a.txt", "b.txt" }));
    // A second listing that was merely put off would run on this turn and raise the difference to
    // two.
    m_clock.runPending();
    EXPECT_EQ(listings() - before, 1u) << "nothing lists again on the next turn";
}

// GoogleTest runs TEST_P bodies only for the values given here, so each of the three tests runs
// once per view mode. The lambda puts the mode's raw value into the test name, which may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ViewModes, FileBrowserListingTest,
                         testing::Values(ViewMode::list, ViewMode::icons, ViewMode::columns),
                         [](const testing::TestParamInfo<ViewMode::Value> &info) {
                             return ViewMode(info.param).rawValue().toStdString();
                         });

TEST_F(FileBrowserViewTest, TheColumnsModeCountsTheCurrentFolder)
{
    // The home shows Documents and top.txt, and Documents holds two files, so both counts are 2.
    // The watched URL is what tells that the browser has moved.
    make({ "Documents/one.txt", "Documents/two.txt", "top.txt" });
    state().setViewMode(ViewMode::columns);
    showBrowser();
    EXPECT_EQ(count(), QStringLiteral("2 items"));
    state().navigate(homeURL("Documents/"));
    m_clock.runPending();
    EXPECT_EQ(count(), QStringLiteral("2 items"));
    EXPECT_EQ(watcher().watchedURL(), homeURL("Documents/"));
}

TEST_F(FileBrowserViewTest, ReplacedByTheMiniBrowserWhileTheGoToBarIsOpenItLeavesNoKeysBehind)
{
    make({ "a.txt", "b.txt" });
    showBrowser();
    type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    // A QPointer turns null when its object is destroyed, so it can be asked after the browser is
    // gone, which a plain pointer could not.
    QPointer<GoToFolderBar> bar = m_browser->goToBar();
    ASSERT_TRUE(bar->hasKeyMonitor());

    // The window narrows: the root view puts the mini browser in its place.
    m_panel->setContentView(new MiniBrowserView(state(), watcher(), favorites(), recents()));
    // The browser has been replaced, so the pointer is cleared; count() and shownNames() must not
    // be called from here on.
    m_browser = nullptr;
    QCoreApplication::processEvents();
    m_clock.runPending();
    EXPECT_TRUE(bar.isNull());
    // The bar's key monitor takes Down before other widgets see it. If it had outlived the bar,
    // a.txt would not become selected.
    type(Qt::Key_Down);
    EXPECT_EQ(state().selection(), homeURL("a.txt")) << "Down reaches the mini browser";
    type(Qt::Key_Return);
    EXPECT_EQ(state().currentURL(), homeURL());
    EXPECT_EQ(m_beeps.count(), 0) << "no go-to bar commits behind the scenes";
}

} // namespace
