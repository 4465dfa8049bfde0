/*
 * Drives a column view over a real folder tree and checks both directions of its link with the
 * shared browser state. A plain click or a key step goes from a pane to the view, which opens or
 * closes columns and writes the current folder and the selection to the state. A change made to
 * the state from outside comes back when the clock runs its pending work: a new current folder
 * rebuilds one column, a new selection is mirrored into a column already open. Tests that write to
 * the state therefore run the clock before they read the columns. Springs and scrolling are timed
 * by the same clock, advanced by hand.
 */
#include "views/ColumnsView.h"
#include "FolderDidChange.h"
#include "ListingFixture.h"
#include "core/FileURL.h"
#include "dragdrop/FileDropModifier.h"
#include "views/ColumnPane.h"
#include "views/FolderListing.h"

#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>

using namespace std::chrono_literals;
namespace KeyCode = platform::KeyCode;

namespace {

/// A column view over real nested folders:
///
///     root/  A/  A1/  deep.txt
///                Empty/
///                a2.txt
///            B/  b1.txt
///            file.txt
///            zed.txt
class ColumnsViewTest : public ListingFixture
{
protected:
    void SetUp() override
    {
        make({ "A/A1/", "A/A1/deep.txt", "A/Empty/", "A/a2.txt", "B/", "B/b1.txt", "file.txt",
               "zed.txt" });
        m_panel.resize(760, 320);
        m_columns = host(new ColumnsView(m_state));
    }

    QList<QUrl> roots() const { return m_columns->columnRoots(); }
    // Paths are relative to the test folder, and "." stands for that folder itself, so a list can
    // be compared directly with roots().
    QList<QUrl> urls(const QStringList &relative) const
    {
        QList<QUrl> list;
        for (const QString &path : relative)
            list << (path == "." ? m_dir.url() : url(path));
        return list;
    }

    /// The row of the item in a column, which must be in view.
    ItemCell *row(int column, const QString &relative)
    {
        ColumnPane *pane = m_columns->pane(column);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned below.
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return nullptr;
        const QList<FileEntry> &entries = pane->entries();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).url == url(relative))
                return pane->itemCell(int(i));
        }
        ADD_FAILURE() << "no row for " << relative.toStdString() << " in column " << column;
        return nullptr;
    }

    // The column must exist. Folders get a trailing slash, so the expected lists also check which
    // entries are directories.
    QStringList names(int column)
    {
        QStringList list;
        for (const FileEntry &entry : m_columns->pane(column)->entries())
            list << platform::FileURL::lastPathComponent(entry.url)
                            + (entry.isDirectory ? "/" : "");
        return list;
    }

    /// Opens A and then A1 by clicks: three columns.
    void openThreeColumns()
    {
        click(row(0, "A"));
        click(row(1, "A/A1"));
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_EQ(roots(), urls({ ".", "A", "A/A1" }));
    }

    void dragOnto(QWidget *widget)
    {
        m_drag.setUrls({ url("zed.txt") });
        QDragEnterEvent enter(widget->rect().center(), Qt::MoveAction, &m_drag, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &enter);
    }

    void dragLeave(QWidget *widget)
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
    }

    // A drag event keeps just a pointer to its data; as a member, the data outlives the event that
    // dragOnto sends and stays valid until the drag leaves.
    QMimeData m_drag;
    ColumnsView *m_columns{ nullptr };
};

TEST_F(ColumnsViewTest, StartsWithOneColumnForTheCurrentFolderAndNothingSelected)
{
    EXPECT_EQ(roots(), QList<QUrl>{ m_dir.url() });
    // The list has one entry per column, and a column without a selected item holds nullopt: one
    // column, one empty entry.
    EXPECT_EQ(m_columns->columnSelections(), QList<std::optional<QUrl>>{ std::nullopt });
    EXPECT_EQ(names(0), QStringList({ "A/", "B/", "file.txt", "zed.txt" }));
    EXPECT_TRUE(m_columns->hasKeyMonitor());
    EXPECT_EQ(m_columns->pane(0)->width(), ColumnsView::kColumnWidth);
}

TEST_F(ColumnsViewTest, ClicksOpenFoldersAsColumnsAndCloseTheColumnsRightOfThem)
{
    click(row(0, "A"));
    EXPECT_EQ(roots(), urls({ ".", "A" }));
    EXPECT_EQ(m_state.currentURL(), url("A"));
    EXPECT_EQ(selection(), url("A"));
    // The first column and the divider after it lie to the left of the second.
    EXPECT_EQ(m_columns->pane(1)->x(), ColumnsView::kColumnWidth + ColumnsView::kDividerWidth);

    click(row(1, "A/A1"));
    EXPECT_EQ(roots(), urls({ ".", "A", "A/A1" }));
    EXPECT_EQ(m_state.currentURL(), url("A/A1"));

    // The file sits in column 0, so both columns right of it close and the current folder goes
    // back from A/A1 to the folder of column 0.
    click(row(0, "file.txt"));
    EXPECT_EQ(roots(), urls({ "." }));
    EXPECT_EQ(m_columns->columnSelections(), QList<std::optional<QUrl>>{ url("file.txt") });
    EXPECT_EQ(selection(), url("file.txt"));
    EXPECT_EQ(m_state.currentURL(), m_dir.url());
    EXPECT_TRUE(m_state.backStack().isEmpty()) << "the column view writes no history";
    EXPECT_EQ(m_columns->paneCount(), 1) << "the closed columns' panes are gone";
}

TEST_F(ColumnsViewTest, AnyOtherChangeOfTheCurrentFolderRebuildsOneColumn)
{
    click(row(0, "A"));
    m_state.navigate(url("B"));
    m_clock.runPending();
    EXPECT_EQ(roots(), urls({ "B" }));
    // The click made A current without writing history, and navigate then pushed A as the folder
    // being left. Back therefore leads to A, not to the test folder.
    m_state.goBack();
    m_clock.runPending();
    EXPECT_EQ(roots(), urls({ "A" })) << "back to a folder the view once wrote: one column";
    EXPECT_EQ(m_columns->selfSyncedURL(), std::nullopt);

    // Opened by clicks, the columns leave the history to the outside's last
    // navigation: back goes to the folder before it.
    m_state.navigate(m_dir.url());
    m_clock.runPending();
    click(row(0, "A"));
    click(row(1, "A/A1"));
    EXPECT_EQ(m_state.currentURL(), url("A/A1"));
    // Navigating to the test folder pushed A, and the two clicks after it pushed nothing. Back
    // from A/A1 lands on A because A was the folder left last, not because it is the parent.
    m_state.goBack();
    m_clock.runPending();
    EXPECT_EQ(m_state.currentURL(), url("A"));
    EXPECT_EQ(roots(), urls({ "A" }));
}

TEST_F(ColumnsViewTest, TheColumnSpringClosesTheColumnsRightOfAColumnAfterASecond)
{
    openThreeColumns();
    ColumnPane *first = m_columns->pane(0);
    dragOnto(first);
    EXPECT_TRUE(first->paneTargeted().value());
    // One millisecond short of the full second nothing may have closed yet; the next advance
    // reaches exactly 1000 ms.
    m_clock.advance(999ms);
    EXPECT_EQ(roots().size(), 3);
    m_clock.advance(1ms);
    EXPECT_EQ(roots(), urls({ "." }));
    // Column 0 keeps A selected although A's column is closed, a state that a plain click on A
    // does not leave behind. The Return test below builds on it.
    EXPECT_EQ(selection(), url("A")) << "its folder stays highlighted in the column";
    EXPECT_EQ(m_state.currentURL(), m_dir.url());
    dragLeave(first);
}

TEST_F(ColumnsViewTest, ALeavingDragCancelsTheSpringAndTheDeepestNeverSprings)
{
    openThreeColumns();
    ColumnPane *middle = m_columns->pane(1);
    dragOnto(middle);
    m_clock.advance(600ms);
    dragLeave(middle);
    m_clock.advance(2s);
    EXPECT_EQ(roots().size(), 3) << "left early";

    // The 600 ms from the first visit do not count. If they did, the next 600 ms would make 1200
    // and the column would close too early; instead it closes after 600 + 400 in one stay.
    dragOnto(middle);
    m_clock.advance(600ms);
    EXPECT_EQ(roots().size(), 3) << "back again: a new full second";
    m_clock.advance(400ms);
    EXPECT_EQ(roots(), urls({ ".", "A" }));
    dragLeave(middle);

    // The spring closed the column of A/A1, so index 1, which sprang a moment ago, is now the
    // deepest column and has nothing to its right to close.
    ColumnPane *deepest = m_columns->pane(1);
    dragOnto(deepest);
    EXPECT_FALSE(deepest->isColumnSpringPending());
    m_clock.advance(2s);
    EXPECT_EQ(roots(), urls({ ".", "A" }));
    dragLeave(deepest);
}

TEST_F(ColumnsViewTest, APaneThatGoesAwayTakesItsSpringWithIt)
{
    openThreeColumns();
    ColumnPane *middle = m_columns->pane(1);
    dragOnto(middle);
    ASSERT_TRUE(middle->isColumnSpringPending());
    click(row(0, "file.txt"));
    ASSERT_EQ(m_columns->paneCount(), 1);
    click(row(0, "A"));
    click(row(1, "A/A1"));
    // Three columns are open again. A spring left over from the removed pane would come due within
    // these two seconds and close the column of A/A1.
    m_clock.advance(2s);
    EXPECT_EQ(roots().size(), 3) << "the old pane's spring died with it";
}

// One row of the key table: the clicks that build the starting columns, the key, and the columns,
// selection and fate of the key expected afterwards. A row without clicks starts from one column
// with nothing selected.
struct ColumnKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    /// The clicks that set up the columns, in order: column and item.
    std::vector<std::pair<int, QString>> clicks;
    QStringList roots;
    std::optional<QString> selection;
    bool consumed;
};

TEST_F(ColumnsViewTest, KeyTable)
{
    using Clicks = std::vector<std::pair<int, QString>>;
    // A step that selects a folder also opens its column, and one that selects a file closes the
    // columns to the right. Down from A/A1 thus swaps the column of A1 for that of Empty, and
    // Shift-Down from B to file.txt leaves one column. Left from A/a2.txt selects A but keeps A's
    // column open. An arrow key with nowhere to go is still consumed; Option, Command (Qt's
    // ControlModifier on macOS) and keys outside the table let the event pass.
    const ColumnKey cases[]{
        { "Down with nothing selected selects the first",
          Qt::Key_Down,
          {},
          {},
          { ".", "A" },
          "A",
          true },
        { "Up with nothing selected selects the last",
          Qt::Key_Up,
          {},
          {},
          { "." },
          "zed.txt",
          true },
        { "Down at the last stays",
          Qt::Key_Down,
          {},
          Clicks{ { 0, "zed.txt" } },
          { "." },
          "zed.txt",
          true },
        { "Up at the first stays", Qt::Key_Up, {}, Clicks{ { 0, "A" } }, { ".", "A" }, "A", true },
        { "Down steps in the active column",
          Qt::Key_Down,
          {},
          Clicks{ { 0, "A" }, { 1, "A/A1" } },
          { ".", "A", "A/Empty" },
          "A/Empty",
          true },
        { "Shift-Down steps too",
          Qt::Key_Down,
          Qt::ShiftModifier,
          Clicks{ { 0, "B" } },
          { "." },
          "file.txt",
          true },
        { "Right drills into the first child",
          Qt::Key_Right,
          {},
          Clicks{ { 0, "A" } },
          { ".", "A", "A/A1" },
          "A/A1",
          true },
        { "Right on a file does nothing",
          Qt::Key_Right,
          {},
          Clicks{ { 0, "file.txt" } },
          { "." },
          "file.txt",
          true },
        { "Right on an empty folder does nothing",
          Qt::Key_Right,
          {},
          Clicks{ { 0, "A" }, { 1, "A/Empty" } },
          { ".", "A", "A/Empty" },
          "A/Empty",
          true },
        { "Right with nothing selected does nothing",
          Qt::Key_Right,
          {},
          {},
          { "." },
          std::nullopt,
          true },
        { "Left in the first column does nothing",
          Qt::Key_Left,
          {},
          Clicks{ { 0, "A" } },
          { ".", "A" },
          "A",
          true },
        { "Left with nothing selected does nothing",
          Qt::Key_Left,
          {},
          {},
          { "." },
          std::nullopt,
          true },
        { "Left clears a deeper column and selects its folder",
          Qt::Key_Left,
          {},
          Clicks{ { 0, "A" }, { 1, "A/a2.txt" } },
          { ".", "A" },
          "A",
          true },
        { "Option-Down passes",
          Qt::Key_Down,
          Qt::AltModifier,
          Clicks{ { 0, "A" } },
          { ".", "A" },
          "A",
          false },
        { "Command-Right passes",
          Qt::Key_Right,
          Qt::ControlModifier,
          Clicks{ { 0, "A" } },
          { ".", "A" },
          "A",
          false },
        { "Tab is not in the table",
          Qt::Key_Tab,
          {},
          Clicks{ { 0, "A" } },
          { ".", "A" },
          "A",
          false },
    };
    for (const ColumnKey &row : cases) {
        SCOPED_TRACE(row.name);
        m_state.navigate(m_dir.url());
        // After a row that ended in the test folder, navigating there leaves the current folder as
        // it was. The detour through B makes it change for every row.
        m_state.setCurrentURL(url("B"));
        m_state.setCurrentURL(m_dir.url());
        m_clock.runPending();
        ASSERT_EQ(roots(), urls({ "." }));
        // The selection of the row before is cleared by hand, since several rows depend on
        // starting with nothing selected.
        m_state.setSelection(std::nullopt);
        m_state.setSelectedURLs({});
        // The loop variable hides the helper of the same name, hence this->row.
        for (const auto &[column, item] : row.clicks)
            click(this->row(column, item));
        spyOnPassedKeys();
        type(row.key, row.modifiers);
        // A consumed key never reaches the spy; a passed one arrives exactly once.
        EXPECT_EQ(m_passed.size(), row.consumed ? 0u : 1u);
        EXPECT_EQ(roots(), urls(row.roots));
        EXPECT_EQ(selection(), row.selection ? std::optional(url(*row.selection)) : std::nullopt);
        // Whatever the key did, the current folder must be the folder of the last column.
        EXPECT_EQ(m_state.currentURL(), roots().last());
    }
}

TEST_F(ColumnsViewTest, ReturnActsOnTheSelectionAndStepsListNothingAgain)
{
    click(row(0, "A"));
    spyOnPassedKeys();
    // A's column is already open, so Return finds nothing to navigate to and must not add a
    // history entry.
    type(Qt::Key_Return);
    EXPECT_EQ(m_state.currentURL(), url("A")) << "already the current folder";
    EXPECT_EQ(roots(), urls({ ".", "A" }));
    EXPECT_TRUE(m_state.backStack().isEmpty());

    // Steps between files open no column, so they list nothing.
    click(row(0, "file.txt"));
    // A running total over all listings, so what counts is its difference after the keys. The
    // steps go from file.txt to zed.txt, back, and to zed.txt again; a step onto a folder would
    // open a column and list it.
    const quint64 listed = FolderListing::totalListings();
    type(Qt::Key_Down);
    type(Qt::Key_Up);
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), url("zed.txt"));
    EXPECT_EQ(FolderListing::totalListings(), listed) << "a key lists no folder again";

    // The spring closes A's column; Return then navigates into A.
    click(row(0, "A"));
    dragOnto(m_columns->pane(0));
    m_clock.advance(1s);
    dragLeave(m_columns->pane(0));
    ASSERT_EQ(roots(), urls({ "." }));
    ASSERT_EQ(selection(), url("A"));
    type(Qt::Key_Return);
    EXPECT_EQ(m_state.currentURL(), url("A"));
    // Unlike the click, Return writes history: the test folder goes on the back stack, and the
    // columns are rebuilt as A alone. Its items are in column 0 from here on.
    EXPECT_EQ(m_state.backStack(), QList<QUrl>{ m_dir.url() });
    EXPECT_EQ(roots(), urls({ "A" }));

    click(row(0, "A/a2.txt"));
    type(Qt::Key_Return);
    EXPECT_EQ(workspaceActions(),
              (std::vector<platform::FakeWorkspace::Record>{
                      { platform::FakeWorkspace::Call::open, { url("A/a2.txt") } } }));
    EXPECT_TRUE(m_passed.empty());
}

TEST_F(ColumnsViewTest, TheSearchTextFiltersTheDeepestColumnOnly)
{
    click(row(0, "A"));
    m_state.setSearchText(QStringLiteral("a2"));
    m_clock.runPending();
    EXPECT_EQ(names(0), QStringList({ "A/", "B/", "file.txt", "zed.txt" }));
    EXPECT_EQ(names(1), QStringList({ "a2.txt" }));

    // Up and Down in a column left of it step through its whole listing.
    m_state.setSearchText(QString());
    m_clock.runPending();
    click(row(0, "A"));
    m_state.setSearchText(QStringLiteral("zzz"));
    m_clock.runPending();
    ASSERT_TRUE(names(1).isEmpty());
    click(row(0, "B"));
    // B's column is now the deepest, and the filter applies there. Column 0 still steps through
    // all its rows, so Up from B finds A although "zzz" matches neither.
    type(Qt::Key_Up);
    EXPECT_EQ(selection(), url("A"));
}

TEST_F(ColumnsViewTest, ModifiedClicksLeftOfTheDeepestCloseColumnsByMirroring)
{
    openThreeColumns();
    // A plain click would make the test folder current. This one changes just the selection, which
    // the view mirrors into column 0; that closes the columns to the right and leaves the current
    // folder at A/A1. The click in openThreeColumns had highlighted A/A1, and Command adds zed.txt
    // to it.
    click(row(0, "zed.txt"), Qt::ControlModifier);
    EXPECT_EQ(roots(), urls({ "." }));
    EXPECT_EQ(m_state.currentURL(), url("A/A1")) << "mirroring does not sync";
    EXPECT_EQ(highlighted(), (QSet<QUrl>{ url("A/A1"), url("zed.txt") }));

    m_state.navigate(url("B"));
    // Brings the view back to one column for the Shift case, because openThreeColumns clicks A in
    // column 0.
    m_state.navigate(m_dir.url());
    m_clock.runPending();
    openThreeColumns();
    m_state.selectSingle(url("A/A1"));
    m_clock.runPending();
    click(row(0, "file.txt"), Qt::ShiftModifier);
    EXPECT_EQ(roots(), urls({ "." }));
    EXPECT_EQ(m_state.currentURL(), url("A/A1"));
}

TEST_F(ColumnsViewTest, ASelectionMadeElsewhereShowsInItsFoldersColumn)
{
    openThreeColumns();
    m_state.selectSingle(url("A/A1/deep.txt"));
    m_clock.runPending();
    EXPECT_EQ(roots(), urls({ ".", "A", "A/A1" }));
    EXPECT_EQ(m_columns->columnSelections().last(), url("A/A1/deep.txt"));
    EXPECT_TRUE(m_columns->pane(2)->rowContent(0)->isSelected());

    // B lies in the test folder, so column 0 shows it selected and the columns right of it close.
    // A click on B would have opened its column as well.
    m_state.selectSingle(url("B"));
    m_clock.runPending();
    EXPECT_EQ(roots(), urls({ "." })) << "no column opens for a mirrored folder";
    EXPECT_EQ(m_columns->columnSelections(), QList<std::optional<QUrl>>{ url("B") });

    // The item's folder is not open in any column, so the columns and their selections stay as
    // they were.
    m_state.selectSingle(QUrl::fromLocalFile("/elsewhere/x.txt"));
    m_clock.runPending();
    EXPECT_EQ(m_columns->columnSelections(), QList<std::optional<QUrl>>{ url("B") });
}

TEST_F(ColumnsViewTest, ColumnFoldersAreComparedAsStandardizedFolderURLs)
{
    // The current folder named with a dot segment and without its slash is
    // still the folder of the items listed in it.
    const QUrl spelled = QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/B/../A"));
    m_state.navigate(spelled);
    m_clock.runPending();
    ASSERT_EQ(roots(), QList<QUrl>{ spelled });
    ASSERT_EQ(names(0), QStringList({ "A1/", "Empty/", "a2.txt" }));
    // The listing names its items below the folder as it was spelled.
    const QList<FileEntry> &listed = m_columns->pane(0)->entries();
    ASSERT_TRUE(listed.first().url.toString().contains("/B/../A/A1"));
    click(m_columns->pane(0)->itemCell(0));
    ASSERT_EQ(roots().size(), 2);

    // The same folder in its plain spelling. Compared as raw text, it would not match the root
    // with "/B/../A", and the column of A1 would stay open with nothing mirrored.
    m_state.selectSingle(url("A/a2.txt"));
    m_clock.runPending();
    EXPECT_EQ(roots(), QList<QUrl>{ spelled }) << "mirrored into the column of its folder";
    EXPECT_EQ(m_columns->columnSelections(), QList<std::optional<QUrl>>{ url("A/a2.txt") });

    // The rows' own URLs lie in the root spelled without its slash.
    m_state.setSelectedURLs({ listed.at(0).url, listed.at(2).url });
    m_clock.runPending();
    QWidget *item = m_columns->pane(0)->itemCell(2);
    // Rows 0 and 2 are A1 and a2.txt. Both count as items of this folder despite its spelling, and
    // the title shows the folder's own name.
    EXPECT_EQ(contextMenu(item, item->rect().center()).mid(4),
              QStringList({ "New Folder with Selection (2 Items)", "New Folder in “A”" }));
    closeMenu();
}

TEST_F(ColumnsViewTest, KeysPassInAnotherWindowAndWhileTextIsEdited)
{
    click(row(0, "A"));
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    spyOnPassedKeys();
    type(Qt::Key_Down, {}, &other);
    auto *field = new QLineEdit;
    m_panel.layout()->addWidget(field);
    field->show();
    field->setFocus();
    type(Qt::Key_Right);
    // One key from each case, in order: Down went to the other window, Right was typed while the
    // line edit had the focus.
    EXPECT_EQ(m_passed, (std::vector<quint16>{ KeyCode::downArrow, KeyCode::rightArrow }));
    EXPECT_EQ(roots(), urls({ ".", "A" }));
}

TEST_F(ColumnsViewTest, EachColumnFollowsItsOwnFolder)
{
    click(row(0, "A"));
    ColumnPane *second = m_columns->pane(1);
    EXPECT_EQ(second->watcher().watchedURL(), url("A"));
    // Points the fixture's watcher at another folder, so a reload of column 1 can be credited to
    // the pane's own watcher.
    m_watcher.watch(url("B"));
    m_dir.makeFile(QStringLiteral("A/new.txt"));
    // The file system reports the new file at a time of its own, so the test waits for the name to
    // show up instead of advancing by a fixed time.
    ASSERT_TRUE(m_clock.runUntil([&] { return names(1).contains("new.txt"); }))
            << "reloaded by the column's own watcher";

    click(row(0, "B"));
    // The pane is reused for the new folder, so its watcher has to move from A to B along with its
    // listing.
    EXPECT_EQ(m_columns->pane(1), second) << "the same pane, at the same index";
    EXPECT_EQ(second->watcher().watchedURL(), url("B"));
    EXPECT_EQ(names(1), QStringList({ "b1.txt" }));
}

TEST_F(ColumnsViewTest, AddingAColumnScrollsTheDeepestToTheTrailingEdge)
{
    // Too narrow for three columns and their dividers, so the scroll bar gets a range and there is
    // something to scroll.
    m_panel.resize(420, 320);
    m_clock.runPending();
    openThreeColumns();
    QScrollBar *bar = m_columns->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(m_columns->scrollAnimation().isRunning());
    m_clock.advance(200ms);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect deepest = m_columns->pane(2)->geometry();
    // QRect::right() is x + width - 1, hence the + 1; the divider after the deepest column must
    // fit inside the viewport as well.
    EXPECT_EQ(deepest.right() + 1 + ColumnsView::kDividerWidth, m_columns->viewport()->width());
}

TEST_F(ColumnsViewTest, TheKeyMonitorGoesWithTheView)
{
    // Taken with the view visible, so it includes the view's own monitor. Other monitors may be
    // counted too, which is why the checks compare with this number and not with 0 or 1.
    const int monitors = platform::EventMonitors::monitorCount();
    m_columns->hide();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), monitors - 1);
    m_columns->show();
    EXPECT_EQ(platform::EventMonitors::monitorCount(), monitors);
    delete m_columns;
    EXPECT_EQ(platform::EventMonitors::monitorCount(), monitors - 1);
    // With a monitor still installed, Down would select the first item, as the key table shows.
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), std::nullopt);
}

} // namespace
