/*
 * Drives the list view of one folder with keys, clicks, drags and menus, and checks what arrives
 * in the browser state, the fake workspace and the shared coordinators. The state holds two values
 * that can differ, the one focused item and the highlighted set; a plain click or an arrow step
 * writes the same item to both. A change written to the state is drawn when the clock runs its
 * pending work, so tests that look at rows run it first. Keys that the view lets pass are
 * collected in m_passed, once spyOnPassedKeys has been called.
 */
#include "views/FileListView.h"
#include "FolderDidChange.h"
#include "ListingFixture.h"
#include "NewFolderCoordinator.h"
#include "QuickLookCoordinator.h"
#include "dragdrop/FileDropModifier.h"
#include "dragdrop/SpringLoadModifier.h"
#include "testing/FakeDragSession.h"
#include "views/FolderListing.h"
#include "views/ListingFeed.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace std::chrono_literals;
using platform::FakeWorkspace;
namespace KeyCode = platform::KeyCode;

namespace {

/// A list of a folder with one subfolder and four files, in the panel.
class FileListViewTest : public ListingFixture
{
protected:
    void SetUp() override
    {
        make({ "Docs/", "a.txt", "b.txt", "c.txt", "d.txt" });
        m_list = host(new FileListView(m_state, m_watcher));
    }

    /// The entry at the position, as listed (Docs/ first, then a to d).
    QUrl at(int index) const { return m_list->entries().at(index).url; }
    // Lets a missing position become a missing URL, so a table's optional position can be compared
    // directly with selection().
    std::optional<QUrl> at(std::optional<int> index) const
    {
        return index ? std::optional(at(*index)) : std::nullopt;
    }
    QStringList shownNames() const
    {
        QStringList names;
        // A row without content shows up as "?" in the compared list, instead of stopping the test
        // on a null pointer.
        for (int i = 0; i < m_list->itemCount(); ++i)
            names << (m_list->rowContent(i) ? m_list->rowContent(i)->name() : QString("?"));
        return names;
    }

    FileListView *m_list{ nullptr };
};

TEST_F(FileListViewTest, ShowsTheFolderAsRowsInTheListingsOrder)
{
    EXPECT_EQ(shownNames(), QStringList({ "Docs", "a.txt", "b.txt", "c.txt", "d.txt" }));
    EXPECT_TRUE(m_list->rowContent(0)->showsChevron());
    EXPECT_FALSE(m_list->rowContent(1)->showsChevron());
    EXPECT_EQ(m_list->itemCell(0)->height(), FileListView::rowHeight());
    // The distance between two rows is one more than the row height, which leaves one point for
    // the divider.
    EXPECT_EQ(m_list->itemCell(1)->y() - m_list->itemCell(0)->y(), FileListView::rowHeight() + 1)
            << "a divider below every row";
    EXPECT_EQ(m_list->dropTarget()->destination(), m_dir.url());
}

TEST_F(FileListViewTest, DrawsTheHighlightedSetSelected)
{
    // The focused item is left unset: the highlighted set alone decides which rows are drawn
    // selected.
    m_state.setSelectedURLs({ at(1), at(3) });
    m_clock.runPending();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const bool selected = i == 1 || i == 3;
        RowContent *row = m_list->rowContent(i);
        EXPECT_EQ(row->isSelected(), selected);
        EXPECT_EQ(row->textColor(),
                  selected ? QColor(Qt::white) : m_list->palette().color(QPalette::WindowText));
        EXPECT_EQ(row->backgroundColor(), selected ? m_list->palette().color(QPalette::Highlight)
                                                   : QColor(Qt::transparent));
    }
}

// One row of the key table, with list positions in place of URLs because the folder is created
// anew for each test. The expected position is read just for consumed keys; a key that passes must
// leave the focused item and the highlighted set as they were.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    /// The focused item before, as a position; -1 for one that is not listed.
    std::optional<int> selection;
    QList<int> highlighted;
    std::optional<int> expected;
    bool consumed;
};

// Positions run from 0 for Docs to 4 for d.txt. Steps start at the focused item and replace the
// highlighted set: from item 2 of the set 1 to 3, Down leaves 3 alone. With no focused item, or
// one that is not listed, Down starts at 0 and Up at 4. On macOS Qt reports Command as
// ControlModifier and Control as MetaModifier, so the first makes a key pass and the second does
// not.
const KeyCase listKeys[]{
    { "Down without a selection selects the first", Qt::Key_Down, {}, std::nullopt, {}, 0, true },
    { "Up without a selection selects the last", Qt::Key_Up, {}, std::nullopt, {}, 4, true },
    { "Down on the last stays", Qt::Key_Down, {}, 4, { 4 }, 4, true },
    { "Up on the first stays", Qt::Key_Up, {}, 0, { 0 }, 0, true },
    { "Down from an item not listed selects the first", Qt::Key_Down, {}, -1, {}, 0, true },
    { "Up from an item not listed selects the last", Qt::Key_Up, {}, -1, {}, 4, true },
    { "Down from the middle of three selects the one below alone",
      Qt::Key_Down,
      {},
      2,
      { 1, 2, 3 },
      3,
      true },
    { "Shift-Down moves like Down", Qt::Key_Down, Qt::ShiftModifier, 1, { 1 }, 2, true },
    { "Super (Control) does not stop a key", Qt::Key_Up, Qt::MetaModifier, 2, { 2 }, 1, true },
    { "Option-Down passes", Qt::Key_Down, Qt::AltModifier, 1, { 1 }, 1, false },
    { "Command-Down passes", Qt::Key_Down, Qt::ControlModifier, 1, { 1 }, 1, false },
    { "Left is not in the table", Qt::Key_Left, {}, 1, { 1 }, 1, false },
    { "Right is not in the table", Qt::Key_Right, {}, 1, { 1 }, 1, false },
    { "Escape is not in the table", Qt::Key_Escape, {}, 1, { 1 }, 1, false },
};

TEST_F(FileListViewTest, KeyTable)
{
    // Named inside the folder but never created, so it has no row; position -1 in the table stands
    // for it.
    const QUrl missing = url("gone.txt");
    for (const KeyCase &row : listKeys) {
        SCOPED_TRACE(row.name);
        m_state.setSelection(
                row.selection ? std::optional(*row.selection < 0 ? missing : at(*row.selection))
                              : std::nullopt);
        QSet<QUrl> before;
        for (int i : row.highlighted)
            before << at(i);
        m_state.setSelectedURLs(before);
        m_clock.runPending();
        // Called for each row, since the check below expects to count this row's key alone.
        spyOnPassedKeys();

        type(row.key, row.modifiers);

        EXPECT_EQ(m_passed.size(), row.consumed ? 0u : 1u);
        if (row.consumed) {
            EXPECT_EQ(selection(), at(row.expected));
            EXPECT_EQ(highlighted(), QSet<QUrl>{ at(*row.expected) });
        } else {
            // Reads the starting position through at(), so a row whose key passes must start from
            // a listed item and not from -1.
            EXPECT_EQ(selection(),
                      row.selection ? std::optional(at(*row.selection)) : std::nullopt);
            EXPECT_EQ(highlighted(), before);
        }
    }
}

TEST_F(FileListViewTest, ReturnOpensOrNavigatesAndSpacePreviews)
{
    spyOnPassedKeys();
    type(Qt::Key_Return);
    type(Qt::Key_Space);
    EXPECT_TRUE(workspaceActions().empty()) << "nothing selected: consumed, nothing done";
    EXPECT_TRUE(m_passed.empty());

    m_state.selectSingle(at(1));
    type(Qt::Key_Return);
    // Enter on the keypad carries its own modifier and must still act like Return, so the file is
    // opened twice.
    type(Qt::Key_Enter, Qt::KeypadModifier);
    const FakeWorkspace::Record opened{ FakeWorkspace::Call::open, { at(1) } };
    EXPECT_EQ(workspaceActions(), (std::vector<FakeWorkspace::Record>{ opened, opened }));

    type(Qt::Key_Space);
    ASSERT_TRUE(QuickLookCoordinator::shared().item());
    EXPECT_EQ(QuickLookCoordinator::shared().item()->url(), at(1));
    // The same key closes the preview again, so the panel is not left open for what follows.
    type(Qt::Key_Space);
    EXPECT_FALSE(platform::PreviewPanel::shared()->isVisible()) << "the second Space closes it";

    // Copied before the navigation: afterwards at(0) would read the listing of Docs, which is
    // empty.
    const QUrl docs = at(0);
    m_state.selectSingle(docs);
    type(Qt::Key_Return);
    EXPECT_EQ(m_state.currentURL(), docs);
    EXPECT_EQ(m_state.backStack(), QList<QUrl>{ m_dir.url() });
    // Navigation drops both the focused item and the highlighted set, since they belong to the
    // folder just left.
    EXPECT_EQ(selection(), std::nullopt);
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_TRUE(m_passed.empty());
}

TEST_F(FileListViewTest, CommandRRevealsTheSelectionAndIsAlwaysConsumed)
{
    spyOnPassedKeys();
    // Nothing is selected yet, so nothing is revealed, but the key is consumed all the same.
    type(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(workspaceActions().empty());
    m_state.selectSingle(at(2));
    type(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(workspaceActions(),
              (std::vector<FakeWorkspace::Record>{
                      { FakeWorkspace::Call::activateFileViewerSelecting, { at(2) } } }));
    EXPECT_TRUE(m_passed.empty());

    type(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    type(Qt::Key_R);
    EXPECT_EQ(m_passed, (std::vector<quint16>{ KeyCode::r, KeyCode::r }))
            << "Command-Shift-R and a plain R pass";
    // Still the one record from before: neither of the two passed keys revealed anything.
    EXPECT_EQ(workspaceActions().size(), 1u);
}

TEST_F(FileListViewTest, KeysPassWhileTextIsEditedOrInAnotherWindow)
{
    auto *field = new QLineEdit;
    m_panel.layout()->addWidget(field);
    field->show();
    field->setFocus();
    m_state.selectSingle(at(1));
    spyOnPassedKeys();
    type(Qt::Key_Down);
    type(Qt::Key_R, Qt::ControlModifier);
    type(Qt::Key_Space);
    EXPECT_EQ(m_passed, (std::vector<quint16>{ KeyCode::downArrow, KeyCode::r, KeyCode::space }));
    EXPECT_EQ(selection(), at(1));
    EXPECT_TRUE(workspaceActions().empty());
    // Of the three keys typed, Space is the one that enters text, so it shows that the field
    // received what the view let pass.
    EXPECT_EQ(field->text(), QStringLiteral(" ")) << "the field got the keys";

    // A window that fails the browser-window test: the monitor sees its keys
    // and passes them.
    field->clearFocus();
    // Takes the focus out of the line edit, so that the keys below can pass for one reason alone:
    // they belong to another window.
    m_panel.setFocus();
    QWidget preferences;
    preferences.resize(200, 100);
    preferences.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preferences));
    // Drops the three keys recorded above; the next check expects just the two sent to the other
    // window.
    m_passed.clear();
    type(Qt::Key_Down, {}, &preferences);
    type(Qt::Key_R, Qt::ControlModifier, &preferences);
    EXPECT_EQ(m_passed, (std::vector<quint16>{ KeyCode::downArrow, KeyCode::r }));
    EXPECT_EQ(selection(), at(1));
    EXPECT_TRUE(workspaceActions().empty());
}

TEST_F(FileListViewTest, ClicksSelectByTheClickRule)
{
    click(m_list->itemCell(1));
    EXPECT_EQ(selection(), at(1));
    EXPECT_EQ(highlighted(), QSet<QUrl>{ at(1) });

    click(m_list->itemCell(3), Qt::ControlModifier);
    EXPECT_EQ(selection(), at(3));
    EXPECT_EQ(highlighted(), (QSet<QUrl>{ at(1), at(3) }));
    // The second Command-click takes the row out of the set again and leaves the first one
    // highlighted.
    click(m_list->itemCell(3), Qt::ControlModifier);
    EXPECT_EQ(highlighted(), QSet<QUrl>{ at(1) }) << "Command toggles";

    m_state.selectSingle(at(1));
    // The range runs from the focused item to the clicked one, 1 to 3, and the focus moves to the
    // clicked end.
    click(m_list->itemCell(3), Qt::ShiftModifier);
    EXPECT_EQ(highlighted(), (QSet<QUrl>{ at(1), at(2), at(3) }));
    EXPECT_EQ(selection(), at(3));
    m_state.selectSingle(at(4));
    click(m_list->itemCell(2), Qt::ShiftModifier | Qt::ControlModifier);
    // The range also runs upward, from 4 to 2. If Command had won, the set would be 2 and 4
    // without the row between them.
    EXPECT_EQ(highlighted(), (QSet<QUrl>{ at(2), at(3), at(4) })) << "Shift wins over Command";
}

TEST_F(FileListViewTest, DoubleClickOpensFilesAndNavigatesIntoFolders)
{
    doubleClick(m_list->itemCell(2));
    EXPECT_EQ(workspaceActions(),
              (std::vector<FakeWorkspace::Record>{ { FakeWorkspace::Call::open, { at(2) } } }));
    EXPECT_EQ(selection(), at(2)) << "the first click of the two selected it";

    const QUrl docs = at(0);
    doubleClick(m_list->itemCell(0));
    EXPECT_EQ(m_state.currentURL(), docs);
    EXPECT_EQ(selection(), std::nullopt);
    // Docs was created without contents, so an empty list shows that the view has followed the
    // navigation.
    EXPECT_EQ(m_list->itemCount(), 0);
}

TEST_F(FileListViewTest, DraggingARowOfASelectionDragsTheSelection)
{
    platform::FakeDragSession drags;
    m_state.setSelectedURLs({ at(1), at(2), at(3) });
    m_state.setSelection(at(1));
    m_clock.runPending();
    QWidget *third = m_list->itemCell(3);
    // Press and move lie 15 points apart, beyond Qt's default drag distance of 10.
    QTest::mousePress(third, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(third, QPoint(20, 5));
    QTest::mouseRelease(third, Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_EQ(drags.drags().size(), 1u);
    const QList<QUrl> dragged = drags.drags()[0].urls;
    EXPECT_EQ(dragged.size(), 3);
    EXPECT_EQ(dragged.first(), at(3));
    // The order is fixed for the pressed row alone, which comes first although another row has the
    // focus. The rest is compared as a set.
    EXPECT_EQ(QSet<QUrl>(dragged.begin(), dragged.end()), (QSet<QUrl>{ at(1), at(2), at(3) }));

    QWidget *outside = m_list->itemCell(4);
    QTest::mousePress(outside, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(outside, QPoint(20, 5));
    QTest::mouseRelease(outside, Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_EQ(drags.drags().size(), 2u);
    // The pressed row is not highlighted, so it is dragged alone, without being selected by the
    // press.
    EXPECT_EQ(drags.drags()[1].urls, QList<QUrl>{ at(4) });
    EXPECT_EQ(highlighted(), (QSet<QUrl>{ at(1), at(2), at(3) })) << "the selection stays";
}

TEST_F(FileListViewTest, ItemMenusOfferNewFolderAndNewFolderWithSelection)
{
    m_state.setSelectedURLs({ at(1), at(2) });
    m_clock.runPending();
    QWidget *inside = m_list->itemCell(2);
    EXPECT_EQ(contextMenu(inside, inside->rect().center()),
              QStringList({ revealTitle(), "Copy Path", "Open Terminal Here", "-",
                            "New Folder with Selection (2 Items)", "New Folder" }));
    choose(QStringLiteral("New Folder with Selection (2 Items)"));
    EXPECT_EQ(NewFolderCoordinator::shared().promptingIn(), m_dir.url());
    const QList<QUrl> moving = NewFolderCoordinator::shared().pendingMove();
    // The items come from a highlighted set, which has no order, so they are compared as a set.
    EXPECT_EQ(QSet<QUrl>(moving.begin(), moving.end()), (QSet<QUrl>{ at(1), at(2) }));
    // Clears the shared coordinator, which would otherwise carry this prompt and its two files
    // into later tests.
    NewFolderCoordinator::shared().setPromptingIn(std::nullopt);

    QWidget *outside = m_list->itemCell(4);
    // Two items are still highlighted, but the clicked row is not one of them, so the entry that
    // would move them is not offered.
    EXPECT_EQ(contextMenu(outside, outside->rect().center()),
              QStringList({ revealTitle(), "Copy Path", "Open Terminal Here", "-", "New Folder" }));
    closeMenu();
}

TEST_F(FileListViewTest, TheEmptyAreaClearsTheSelectionAndOffersNewFolder)
{
    m_state.setSelectedURLs({ at(1), at(2) });
    m_state.setSelection(at(2));
    m_clock.runPending();
    const QPoint below(50, m_list->viewport()->height() - 5);
    // Makes sure the point lies below the last row; with taller rows or a smaller panel the click
    // would hit an item instead.
    ASSERT_FALSE(m_list->indexAt(below));
    clickViewport(m_list, below);
    EXPECT_EQ(selection(), std::nullopt);
    EXPECT_TRUE(highlighted().isEmpty());

    // The one-point divider between two rows belongs to the empty area too.
    m_state.selectSingle(at(1));
    m_clock.runPending();
    // QRect::bottom() is the last line inside the cell, so one further down is the divider.
    clickViewport(m_list, QPoint(50, m_list->itemCell(1)->geometry().bottom() + 1));
    EXPECT_EQ(selection(), std::nullopt);

    EXPECT_EQ(contextMenu(m_list->viewport(), below), QStringList{ "New Folder" });
    choose(QStringLiteral("New Folder"));
    EXPECT_EQ(NewFolderCoordinator::shared().promptingIn(), m_dir.url());
    // A folder made from the empty area takes no items along, unlike the entry for a selection.
    EXPECT_TRUE(NewFolderCoordinator::shared().pendingMove().isEmpty());
    NewFolderCoordinator::shared().setPromptingIn(std::nullopt);
}

TEST_F(FileListViewTest, FolderRowsSpringOpenAndFileRowsLeaveTheDragToTheList)
{
    ItemCell *folder = m_list->itemCell(0);
    ItemCell *file = m_list->itemCell(1);
    EXPECT_TRUE(folder->acceptDrops());
    // Qt hands a drag over a widget that does not accept drops to its parent, so over a file row
    // the list is the target.
    EXPECT_FALSE(file->acceptDrops());
    EXPECT_TRUE(m_list->acceptDrops());
    ASSERT_TRUE(folder->springLoad());
    EXPECT_EQ(folder->springLoad()->folder(), at(0));

    // The spring's full timeline opens the folder through navigation.
    QMimeData data;
    data.setUrls({ url("a.txt") });
    QDragEnterEvent enter(folder->rect().center(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(folder, &enter);
    // The event went to the folder row, yet the list must still show that the drag is over it.
    EXPECT_TRUE(m_list->columnTargeted().value()) << "the list's ring shows";
    // Read before the clock moves, because the spring replaces the listing that at(0) looks into.
    const QUrl docs = at(0);
    m_clock.advance(2s);
    EXPECT_EQ(m_state.currentURL(), docs);
}

} // namespace
