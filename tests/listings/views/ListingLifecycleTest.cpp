/*
 * Checks when a file list reads its folder again, evaluates itself, holds a key monitor, scrolls,
 * and creates or reuses row widgets. The work is measured with running counters: a test notes the
 * value, makes a change, runs the manual clock and compares the difference. Changes to the browser
 * state and the watcher are gathered into one pass per turn, whereas showing and hiding the view
 * take effect at once. The scroll animation follows the same clock, so its progress can be checked
 * at exact milliseconds.
 */
#include "FolderDidChange.h"
#include "HugeFolder.h"
#include "ListingFixture.h"
#include "RecentsStore.h"
#include "SmartFolders.h"
#include "TestEnvironment.h"
#include "core/BackgroundWork.h"
#include "core/FileURL.h"
#include "dragdrop/DragHostView.h"
#include "dragdrop/FileDropModifier.h"
#include "testing/FakeMetadataQuery.h"
#include "views/FileListView.h"
#include "views/FolderListing.h"
#include "views/ListingFeed.h"

#include <QMimeData>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace {

class ListingLifecycleTest : public ListingFixture
{
protected:
    // A running total that is not tied to one view, so it has meaning as a difference between two
    // readings.
    quint64 listings() const { return FolderListing::totalListings(); }
};

TEST_F(ListingLifecycleTest, EvaluatesOncePerTurnAndListsOncePerChangeOfItsInputs)
{
    make({ "a.txt", "b.txt", "c.txt" });
    m_watcher.watch(m_dir.url());
    ListingFeed feed(m_state, m_watcher);
    auto *list = host(new FileListView(m_state, feed));
    const QUrl a = url("a.txt");

    struct Step
    {
        const char *name;
        std::function<void()> change;
        // How many times the folder may be read for the step: 0 when just the selection moves, 1
        // when the order, the filter or the content changes.
        quint64 listed;
    };
    // The steps build on each other: the list is sorted by size downwards, then narrowed to "b",
    // then gains bb.txt, which passes that filter, and at last loses the filter. Reordering them
    // changes what the later ones test.
    const Step steps[]{
        { "a selection", [&] { m_state.selectSingle(a); }, 0 },
        { "a key press", [&] { type(Qt::Key_Down); }, 0 },
        { "a click", [&] { click(list->itemCell(0)); }, 0 },
        { "the sort key and direction together",
          [&] {
              m_state.setSortKey(SortKey::size);
              m_state.setSortAscending(false);
          },
          1 },
        { "the search text", [&] { m_state.setSearchText(QStringLiteral("b")); }, 1 },
        { "the watcher's counter",
          [&] {
              m_dir.makeFile(QStringLiteral("bb.txt"));
              postFolderDidChange(m_dir.url());
          },
          1 },
        { "a second reader in the same turn",
          [&] {
              // The feed is read before the turn runs, so that read has to list. The view's own
              // evaluation must then reuse the result, or the count would be 2.
              m_state.setSearchText(QString());
              feed.entries();
          },
          1 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int evaluations = list->evaluationCount();
        const quint64 before = listings();
        step.change();
        // Key presses and clicks have already run the clock inside type() and click(); the plain
        // state changes need this call to take effect.
        m_clock.runPending();
        EXPECT_EQ(listings() - before, step.listed);
        EXPECT_LE(list->evaluationCount() - evaluations, 1);
    }
    EXPECT_EQ(list->itemCount(), 4) << "the new file is listed";

    // Many changes of one turn make one evaluation.
    const int evaluations = list->evaluationCount();
    // The order was by size, descending, so both sort calls are real changes, and together with
    // the two selection calls they must still make exactly one evaluation.
    m_state.selectSingle(a);
    m_state.setSelectedURLs({ a, url("b.txt") });
    m_state.setSortKey(SortKey::name);
    m_state.setSortAscending(true);
    m_clock.runPending();
    EXPECT_EQ(list->evaluationCount(), evaluations + 1);
}

TEST_F(ListingLifecycleTest, AHiddenViewIsNotEvaluatedAndCatchesUpWhenShown)
{
    make({ "a.txt", "b.txt" });
    auto *list = host(new FileListView(m_state, m_watcher));
    // Hides the list alone; the panel around it stays on screen.
    list->hide();
    const int evaluations = list->evaluationCount();
    const quint64 before = listings();
    m_state.setSortAscending(false);
    m_state.selectSingle(url("a.txt"));
    m_clock.runPending();
    EXPECT_EQ(list->evaluationCount(), evaluations);
    EXPECT_EQ(listings(), before);
    EXPECT_FALSE(list->hasKeyMonitor());

    // The clock is not run between show() and the checks, so the catching up must happen within
    // show() itself. The two changes made while hidden cost one evaluation and one listing
    // together.
    list->show();
    EXPECT_EQ(list->evaluationCount(), evaluations + 1) << "evaluated before it is drawn";
    EXPECT_EQ(listings(), before + 1);
    // The descending order set while the list was hidden puts b.txt first.
    EXPECT_EQ(list->rowContent(0)->name(), QStringLiteral("b.txt"));
    EXPECT_TRUE(list->hasKeyMonitor());
}

TEST_F(ListingLifecycleTest, TheKeyMonitorLivesWhileTheViewIsOnScreen)
{
    make({ "a.txt" });
    // Other monitors may be installed already, so the counts below are relative to this one.
    const int before = platform::EventMonitors::monitorCount();
    QPointer<FileListView> list = host(new FileListView(m_state, m_watcher));
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before + 1);
    m_panel.hide();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before);
    // A monitor left behind by hiding, or added twice by showing, would push the count past before
    // + 1.
    m_panel.show();
    m_panel.hide();
    m_panel.show();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before + 1) << "one, however often shown";

    // Gone while on screen: the monitor goes with it, and keys typed
    // afterwards reach nothing of it.
    delete list.data();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), before);
    // The panel is still on screen and gets the key. With a list still listening, Down would
    // select a.txt.
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), std::nullopt);
}

TEST_F(ListingLifecycleTest, ScrollsANewSelectionToTheCentreEasingOut)
{
    makeNumberedFiles(m_dir.path(), 200);
    auto *list = host(new FileListView(m_state, m_watcher));
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QUrl target = list->entries().at(150).url;
    // The scroll value that brings the middle of row 150 to half the viewport's height, worked out
    // while the bar stands at 0.
    const int centred = list->cellRect(150).center().y() - list->viewport()->height() / 2;

    m_state.selectSingle(target);
    m_clock.runPending();
    // The turn has taken in the selection, but no time has passed, so the bar has not moved yet.
    EXPECT_EQ(bar->value(), 0);
    m_clock.advance(48ms);
    const int early = bar->value();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, centred);
    // At 48 of 120 ms a linear scroll would have covered 40 percent, for example 1,200 of 3,000
    // points; easing out must be further along.
    EXPECT_GT(early, centred * 48 / 120) << "ease-out: ahead of a linear pace";
    // 48 + 80 = 128 ms is past the end at 120 ms, so the bar must stand exactly on its target.
    m_clock.advance(80ms);
    EXPECT_EQ(bar->value(), centred);

    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    // None of these may scroll: the selection is repeated, dropped, set to a URL without a row, or
    // left alone while the highlighted set changes.
    const Case still[]{
        { "the same selection again", [&] { m_state.selectSingle(target); } },
        { "no selection", [&] { m_state.setSelection(std::nullopt); } },
        { "an item not listed", [&] { m_state.selectSingle(url("elsewhere.txt")); } },
        { "the highlighted set alone", [&] { m_state.setSelectedURLs({ target }); } },
    };
    // Makes the target the current selection, so that the first case is a true repetition.
    m_state.selectSingle(target);
    for (const Case &row : still) {
        SCOPED_TRACE(row.name);
        // From the top, a scroll towards row 150 would be visible, and the 200 ms below outlast
        // the whole animation.
        bar->setValue(0);
        row.change();
        m_clock.advance(200ms);
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST_F(ListingLifecycleTest, AViewGoneDuringItsScrollLeavesNothingBehind)
{
    makeNumberedFiles(m_dir.path(), 200);
    QPointer<FileListView> list = host(new FileListView(m_state, m_watcher));
    m_state.selectSingle(list->entries().at(190).url);
    // Stops 32 ms into a scroll of 120 ms; the assertion makes sure the view is deleted while the
    // animation runs.
    m_clock.advance(32ms);
    ASSERT_TRUE(list->scrollAnimation().isRunning());
    delete list.data();
    // Whatever the view had left on the clock would come due within this second, or still be
    // counted as pending.
    m_clock.advance(1s);
    EXPECT_EQ(m_clock.pendingCount(), 0u);
}

TEST_F(ListingLifecycleTest, KeepsWidgetsOnlyForTheRowsInViewOfAHugeFolder)
{
    constexpr int count = 100'000;
    m_state.setCurrentURL(hugeFolder());
    auto *list = host(new FileListView(m_state, m_watcher));
    ASSERT_EQ(list->itemCount(), count);
    QScrollBar *bar = list->verticalScrollBar();
    // The distance from one row's top to the next: the row and one point more.
    const int stride = FileListView::rowHeight() + 1;
    // The division drops the remainder, and a row can be cut off at either edge, hence the 2. A
    // height of 100 with a stride of 30 gives 3 + 2 = 5 rows.
    const int screenful = list->viewport()->height() / stride + 2;
    const quint64 before = FolderListing::totalListings();
    // Covers both ends, one point away from each, places in between that need not line up with a
    // row, and the way back from the bottom to the top.
    for (const int position : { 0, 1, bar->maximum() / 3, bar->maximum() / 2 + 7,
                                bar->maximum() - 1, bar->maximum(), 0 }) {
        SCOPED_TRACE(position);
        bar->setValue(position);
        m_clock.runPending();
        // Widgets given to deleteLater() exist until this event is delivered; without it they
        // would still be found as children and counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto hosts = list->findChildren<DragHostView *>();
        // The limit depends on the height of the view and a fixed number of spares, not on the
        // 100,000 items.
        EXPECT_LE(hosts.size(), screenful + VirtualItemView::kSpareCells);
        const auto range = list->visibleRange();
        ASSERT_TRUE(range);
        // Checks the first and last rows in view, where a reused widget with an old name or
        // position would show up.
        for (int index : { range->first, range->second }) {
            ASSERT_TRUE(list->rowContent(index));
            EXPECT_EQ(list->rowContent(index)->name(), numberedName(index));
            EXPECT_TRUE(list->itemCell(index)->isVisible());
            EXPECT_TRUE(list->viewport()->rect().intersects(list->itemCell(index)->geometry()));
        }
    }
    EXPECT_EQ(FolderListing::totalListings(), before) << "scrolling lists nothing";

    // The last row cannot be brought to the centre, so the scroll ends at the bar's maximum. A
    // second is ample for the animation.
    m_state.selectSingle(list->entries().at(count - 1).url);
    m_clock.advance(1s);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(list->itemCell(count - 1));
}

TEST_F(ListingLifecycleTest, AReplacedListingIsFreedAwayFromWhatStillShowsOrHoldsIt)
{
    constexpr int count = 2'000;
    makeNumberedFiles(m_dir.path(), count);
    m_watcher.watch(m_dir.url());
    ListingFeed feed(m_state, m_watcher);
    auto *list = host(new FileListView(m_state, feed));
    ASSERT_EQ(list->itemCount(), count);
    const auto name = [](const FileEntry &entry) {
        return platform::FileURL::lastPathComponent(entry.url);
    };

    // Someone else still holds the first listing when it is replaced.
    const QList<FileEntry> held = list->entries();
    // held is a QList that shares its data with the first listing and counts as a holder of it, so
    // replacing the listing must leave these 2,000 entries intact.
    m_state.setSortAscending(false);
    m_clock.runPending();
    // Lets background work finish before the entries are read, so a release of the old listing
    // that harmed held would already have happened.
    platform::BackgroundWork::waitForDone();
    ASSERT_EQ(held.size(), count);
    EXPECT_EQ(name(held.first()), numberedName(0));
    EXPECT_EQ(name(held.last()), numberedName(count - 1));
    ASSERT_EQ(list->entries().size(), count);
    // In descending order the first entry is the highest number, item-001999.png.
    EXPECT_EQ(name(list->entries().first()), numberedName(count - 1));

    // Nobody else holds the second one.
    m_state.setSortAscending(true);
    // With no other holder, the descending listing can go completely; the entries and the row
    // widget must then show the new one.
    m_clock.runPending();
    platform::BackgroundWork::waitForDone();
    ASSERT_EQ(list->entries().size(), count);
    EXPECT_EQ(name(list->entries().first()), numberedName(0));
    ASSERT_TRUE(list->rowContent(0));
    EXPECT_EQ(list->rowContent(0)->name(), numberedName(0));
}

TEST_F(ListingLifecycleTest, ANewFolderStartsAtItsTopAndStepsThroughItsOwnRows)
{
    makeNumberedFiles(m_dir.path(), 100);
    m_dir.makeFolder(QStringLiteral("Inner"));
    m_dir.makeFile(QStringLiteral("Inner/one.txt"));
    m_dir.makeFile(QStringLiteral("Inner/two.txt"));
    auto *list = host(new FileListView(m_state, m_watcher));
    // Starts from the bottom of the long folder, so a scroll position carried over to Inner would
    // not be 0.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    m_state.navigate(url("Inner"));
    m_clock.runPending();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), url("Inner/one.txt"));
    // Two more presses on two rows: the first reaches two.txt, the second has nowhere to go and
    // stays there.
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), url("Inner/two.txt"));
}

TEST_F(ListingLifecycleTest, RecentsListInTheStoresOrderNarrowedByTheSearchAndTakeNoDrops)
{
    const QString home = TestEnvironment::home();
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    for (const char *name : { "zeta.txt", "Alpha.txt", "beta.txt" })
        QFile(home + '/' + name).open(QIODevice::WriteOnly);
    auto owned = std::make_unique<platform::FakeMetadataQuery>();
    // Taken before the pointer is moved: the store owns the query from then on, and this reference
    // stays valid as long as the store lives.
    auto &query = *owned;
    RecentsStore recents(std::move(owned));
    recents.start();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The three dates are equal and the names are out of alphabetical order, so a list that sorted
    // by name would put Alpha.txt first and fail.
    query.setResults({ { home + "/zeta.txt", std::nullopt, now },
                       { home + "/Alpha.txt", std::nullopt, now },
                       { home + "/beta.txt", std::nullopt, now } });
    // The store takes the results in later, so the clock runs until all three have arrived.
    ASSERT_TRUE(m_clock.runUntil([&] { return recents.entries().size() == 3; }));

    m_state.navigate(SmartFolders::recents());
    ListingFeed feed(m_state, m_watcher, &recents);
    auto *list = host(new FileListView(m_state, feed));
    QStringList names;
    for (int i = 0; i < list->itemCount(); ++i)
        names << list->rowContent(i)->name();
    EXPECT_EQ(names, QStringList({ "zeta.txt", "Alpha.txt", "beta.txt" }));

    // No name holds a blank, so a match shows that the blanks around the text are dropped, and
    // zeta.txt matches "A" without regard to case.
    m_state.setSearchText(QStringLiteral(" \tA "));
    m_clock.runPending();
    names.clear();
    for (int i = 0; i < list->itemCount(); ++i)
        names << list->rowContent(i)->name();
    EXPECT_EQ(names, QStringList({ "zeta.txt", "Alpha.txt", "beta.txt" }))
            << "every name holds an a in some case";
    m_state.setSearchText(QStringLiteral("ALP"));
    m_clock.runPending();
    ASSERT_EQ(list->itemCount(), 1);
    EXPECT_EQ(list->rowContent(0)->name(), QStringLiteral("Alpha.txt"));

    EXPECT_EQ(list->dropTarget()->destination(), SmartFolders::recents());
    QMimeData data;
    data.setUrls({ url("x.txt") });
    // Built by hand and sent straight to the list. The event does not own the data, which must
    // outlive it.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    EXPECT_FALSE(list->columnTargeted().value()) << "the Recents location is no drop target";
}

} // namespace
