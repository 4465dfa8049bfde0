/*
 * Tests the browser's toolbar by itself, in a plain window with a second text field that can hold
 * the focus. The fixture builds a browser state over a temporary folder and settings over their
 * own defaults, then hands both to the toolbar. Tests act from either side: keys and clicks must
 * change the state, and changes made to the state must show in the toolbar. Updates are queued on
 * a manual clock, so a change made directly on the state needs clock.runPending() before the
 * toolbar is checked, while type() and click() do that themselves.
 */
#include "BrowserToolbar.h"

#include "AppSettings.h"
#include "FixedSizeButton.h"
#include "NoAutoFocusSearchField.h"
#include "NoAutoFocusTextField.h"
#include "SortMenuButton.h"
#include "TestDir.h"
#include "ToolbarSearchBox.h"
#include "WindowColors.h"
#include "desktop/Symbols.h"
#include "settings/UserDefaults.h"
#include "testing/FakeLoginItemService.h"
#include "testing/ManualClock.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::ManualClock;

namespace {

/// The toolbar in a shown, active window, over a browser state in a real
/// folder, with a text field of the window's own beside it.
class BrowserToolbarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folders must exist before a test asks for their URLs, as dir.url() adds the trailing
        // slash for folders, and the comparisons with currentURL() depend on it.
        dir.makeFolder(QStringLiteral("a"));
        dir.makeFolder(QStringLiteral("b"));
        state = std::make_unique<BrowserState>(dir.url());
        settings = std::make_unique<AppSettings>(defaults, loginItem);
        window = std::make_unique<QWidget>();
        window->resize(900, 80);
        auto *layout = new QVBoxLayout(window.get());
        // The binding reads and writes the fixture's own showInspector, so a test can see what the
        // toggle did without any inspector being there.
        toolbar = new BrowserToolbar(*state, *settings,
                                     Binding<bool>([this] { return showInspector; },
                                                   [this](bool shown) { showInspector = shown; }),
                                     24, window.get());
        layout->addWidget(toolbar);
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Keyboard focus needs an active window; a failure here stops the test before its body
        // runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    /// A key typed into the window, as the window system delivers it.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        clock.runPending();
    }

    void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        clock.runPending();
    }

    ManualClock clock;
    TestDir dir;
    platform::UserDefaults defaults;
    platform::FakeLoginItemService loginItem;
    std::unique_ptr<BrowserState> state;
    std::unique_ptr<AppSettings> settings;
    // Declared after state and settings and so destroyed before them: the toolbar, which was built
    // on both, goes down with its window while they still exist.
    std::unique_ptr<QWidget> window;
    BrowserToolbar *toolbar{ nullptr };
    QLineEdit *other{ nullptr };
    bool showInspector{ true };
};

// Covers both ends of the history. At the start there is nowhere to go, so both keys must leave
// the folder alone; after one navigation, going back swaps which of the two buttons is enabled.
TEST_F(BrowserToolbarTest, BackAndForwardFollowTheHistoryAndTheirKeysOnlyActWhileEnabled)
{
    EXPECT_FALSE(toolbar->backButton()->isEnabled());
    EXPECT_FALSE(toolbar->forwardButton()->isEnabled());
    type(Qt::Key_BracketLeft, Qt::ControlModifier);
    type(Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(state->currentURL(), dir.url());

    // Navigates on the state directly, so the buttons can change only by following it.
    state->navigate(dir.url(QStringLiteral("a")));
    clock.runPending();
    EXPECT_TRUE(toolbar->backButton()->isEnabled());
    EXPECT_FALSE(toolbar->forwardButton()->isEnabled());

    type(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(state->currentURL(), dir.url());
    EXPECT_FALSE(toolbar->backButton()->isEnabled());
    EXPECT_TRUE(toolbar->forwardButton()->isEnabled());

    click(toolbar->forwardButton());
    EXPECT_EQ(state->currentURL(), dir.url(QStringLiteral("a")));
    click(toolbar->backButton());
    EXPECT_EQ(state->currentURL(), dir.url());
}

TEST_F(BrowserToolbarTest, TheViewModeKeysAndSegmentsSetTheModeAndThePickerFollows)
{
    const struct
    {
        Qt::Key key;
        ViewMode mode;
    } keys[] = { { Qt::Key_2, ViewMode::list },
                 { Qt::Key_1, ViewMode::icons },
                 { Qt::Key_3, ViewMode::columns },
                 { Qt::Key_2, ViewMode::list } };
    state->setViewMode(ViewMode::icons);
    for (const auto &row : keys) {
        type(row.key, Qt::ControlModifier);
        EXPECT_EQ(state->viewMode(), row.mode);
        // Checks all the segments, not just the chosen one, so a segment left checked from the
        // previous mode fails too.
        for (ViewMode mode : ViewMode::allCases())
            EXPECT_EQ(toolbar->viewModeButton(mode)->isChecked(), mode == row.mode);
    }
    click(toolbar->viewModeButton(ViewMode::icons));
    EXPECT_EQ(state->viewMode(), ViewMode::icons);
    // The other direction: the mode is set on the state, and the picker has to catch up once the
    // queue has run.
    state->setViewMode(ViewMode::columns);
    clock.runPending();
    EXPECT_TRUE(toolbar->viewModeButton(ViewMode::columns)->isChecked());
}

TEST_F(BrowserToolbarTest, TheImageButtonsAreNamedForWhatTheyDo)
{
    const auto name = [](QWidget *button) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        // A button without an accessible interface yields an empty name, which fails the
        // comparison instead of crashing the test.
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(toolbar->backButton()), QStringLiteral("Back"));
    EXPECT_EQ(name(toolbar->forwardButton()), QStringLiteral("Forward"));
    EXPECT_EQ(name(toolbar->viewModeButton(ViewMode::icons)), QStringLiteral("Icons"));
    EXPECT_EQ(name(toolbar->viewModeButton(ViewMode::list)), QStringLiteral("List"));
    EXPECT_EQ(name(toolbar->viewModeButton(ViewMode::columns)), QStringLiteral("Columns"));
    EXPECT_EQ(name(toolbar->inspectorToggle()), QStringLiteral("Inspector"));
}

// Choosing the current key reverses the direction; choosing another key keeps it. With size
// descending, "Size" gives size ascending, while with kind ascending, "Date Added" gives dateAdded
// ascending.
TEST_F(BrowserToolbarTest, TheSortMenuFlipsTheSameKeyAndKeepsTheDirectionForAnother)
{
    const struct
    {
        SortKey key;
        bool ascending;
        const char *chosen;
        SortKey expectedKey;
        bool expectedAscending;
    } cases[] = {
        { SortKey::name, false, "Size", SortKey::size, false },
        { SortKey::size, false, "Size", SortKey::size, true },
        { SortKey::size, true, "Size", SortKey::size, false },
        { SortKey::kind, true, "Date Added", SortKey::dateAdded, true },
        { SortKey::name, true, "Name", SortKey::name, false },
        { SortKey::dateModified, false, "Kind", SortKey::kind, false },
    };
    QPushButton *button = toolbar->sortButton()->button();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.chosen);
        state->setSortKey(row.key);
        state->setSortAscending(row.ascending);
        click(button);
        QMenu *menu = toolbar->sortButton()->menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // The menu opens flush with the button's left edge and 2 pixels below it; for a button 24
        // high that is y = 26 in the button's coordinates.
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 2)));

        QStringList titles;
        QAction *chosen = nullptr;
        for (QAction *item : menu->actions()) {
            titles.append(item->text());
            // Comparing the two conditions for equality tests both ways at once: the current key
            // must have an icon and the others must have none.
            EXPECT_EQ(item->icon().isNull(), item->data().toString() != row.key.rawValue())
                    << "only the current key carries the arrow: " << item->text().toStdString();
            if (item->text() == QLatin1String(row.chosen))
                chosen = item;
        }
        EXPECT_EQ(titles, QStringList({ QStringLiteral("Name"), QStringLiteral("Date Modified"),
                                        QStringLiteral("Date Added"), QStringLiteral("Size"),
                                        QStringLiteral("Kind") }));
        ASSERT_NE(chosen, nullptr);
        // The click goes to the item's place in the menu, so the menu's own mouse handling makes
        // the choice.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        clock.runPending();
        EXPECT_EQ(state->sortKey(), row.expectedKey);
        EXPECT_EQ(state->sortAscending(), row.expectedAscending);
        // The old menu may take a few turns of the event loop to go. Waiting for that makes sure
        // the next row opens and reads a menu of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return toolbar->sortButton()->menu() == nullptr; }))
                << "a new menu every time";
    }
}

TEST_F(BrowserToolbarTest, TheArrowShowsTheDirectionOfTheCurrentKey)
{
    QPushButton *button = toolbar->sortButton()->button();
    for (bool ascending : { true, false }) {
        state->setSortKey(SortKey::dateModified);
        state->setSortAscending(ascending);
        click(button);
        QMenu *menu = toolbar->sortButton()->menu();
        ASSERT_NE(menu, nullptr);
        // Index 1 is "Date Modified" in the menu's fixed order, the key set above.
        const QAction *current = menu->actions().at(1);
        const QIcon expected = platform::Symbols::icon(ascending ? QStringLiteral("arrow.up")
                                                                 : QStringLiteral("arrow.down"));
        // QIcon has no equality operator, so the icons are compared by name.
        EXPECT_EQ(current->icon().name(), expected.name());
        menu->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return toolbar->sortButton()->menu() == nullptr; }));
    }
}

// Calls pick() directly, since a real menu would not offer such items.
TEST_F(BrowserToolbarTest, AMenuChoiceThatIsNoSortKeyOrComesAfterTheStateIsGoneIsIgnored)
{
    QAction stray(QStringLiteral("Other"));
    // The title "Name" is not the key's raw value. Had it been taken for the current key, the
    // direction would have flipped, which is why sortAscending() is checked as well as the key.
    stray.setData(QStringLiteral("Name"));
    toolbar->sortButton()->pick(&stray);
    stray.setData(42);
    toolbar->sortButton()->pick(&stray);
    EXPECT_EQ(state->sortKey(), SortKey::name);
    EXPECT_TRUE(state->sortAscending());

    SortMenuButton orphan(nullptr, 24);
    {
        // The state dies at the end of this block, leaving the button last updated with a state
        // that no longer exists.
        auto temporary = std::make_unique<BrowserState>(dir.url());
        orphan.update(temporary.get());
    }
    // This time the data is a valid key, so the missing state is the one reason left to ignore the
    // choice. No menu may open either.
    stray.setData(QStringLiteral("size"));
    orphan.pick(&stray);
    orphan.showMenu();
    EXPECT_EQ(orphan.menu(), nullptr);
}

TEST_F(BrowserToolbarTest, TheSortButtonKeepsItsWidth)
{
    // The height of 24 is the value SetUp gave the toolbar.
    EXPECT_EQ(toolbar->sortButton()->button()->size(), QSize(40, 24));
    EXPECT_EQ(toolbar->sortButton()->button()->sizeHint(), QSize(40, 24));
    FixedSizeButton wide(40, 30);
    wide.setText(QStringLiteral("A title far wider than forty points"));
    // The hint stays at the fixed size even though the text needs far more room, so a layout has
    // no reason to widen the button.
    EXPECT_EQ(wide.sizeHint(), QSize(40, 30));
}

TEST_F(BrowserToolbarTest, TheSearchFieldTakesTheFocusOnlyWhenTheUserAsks)
{
    ToolbarSearchBox *box = toolbar->searchBox();
    ASSERT_NE(box, nullptr);
    QLineEdit *field = toolbar->searchField()->field();
    EXPECT_FALSE(field->hasFocus()) << "showing the browser gives it no focus";
    other->setFocus();
    // Tab moves the focus on from the other field, the ordinary way in which a text field would
    // receive it unasked.
    type(Qt::Key_Tab);
    EXPECT_FALSE(field->hasFocus()) << "nor does moving the focus along";

    type(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(toolbar->searchFocused());
    // With Command-F the outline changes together with the focus, before anything is typed; the
    // next test shows that a click behaves differently.
    EXPECT_EQ(box->outlineColor(), WindowColors::accent(box->palette())) << "at once";
    EXPECT_EQ(box->outlineWidth(), 2);

    type(Qt::Key_D);
    EXPECT_EQ(state->searchText(), QStringLiteral("d"));
    type(Qt::Key_O);
    EXPECT_EQ(state->searchText(), QStringLiteral("do"));
    type(Qt::Key_Return);
    // Return gives up the focus and takes the outline back to its thin separator look, but does
    // not clear the search.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(state->searchText(), QStringLiteral("do")) << "Return keeps the text";
    EXPECT_FALSE(toolbar->searchFocused());
    EXPECT_EQ(box->outlineColor(), WindowColors::separator(box->palette()));
    EXPECT_EQ(box->outlineWidth(), 0.5);
}

// Having the focus and showing it are separate here: a click gives the field the focus, the first
// typed key turns the outline, and losing the focus turns it back.
TEST_F(BrowserToolbarTest, AfterAClickTheOutlineTurnsWhenEditingBegins)
{
    ToolbarSearchBox *box = toolbar->searchBox();
    QLineEdit *field = toolbar->searchField()->field();
    click(field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(box->showsFocus()) << "clicked, not yet edited";
    type(Qt::Key_X);
    EXPECT_TRUE(box->showsFocus());
    EXPECT_EQ(state->searchText(), QStringLiteral("x"));
    click(other);
    EXPECT_FALSE(box->showsFocus()) << "editing ends when the field loses the focus";
    // The flag is still set after the focus has moved to the other field.
    EXPECT_EQ(static_cast<NoAutoFocusTextField *>(field)->userInitiated(), true);
}

TEST_F(BrowserToolbarTest, KeysTypedBeforeTheNextTurnAreAllKept)
{
    QLineEdit *field = toolbar->searchField()->field();
    type(Qt::Key_F, Qt::ControlModifier);
    // The window system may deliver several keys before the queue turns.
    for (const char key : { 'n', 'o', 't', 'e' })
        QTest::keyClick(window->windowHandle(), key);
    EXPECT_EQ(field->text(), QStringLiteral("note"));
    EXPECT_EQ(field->cursorPosition(), 4);
    // Now the state receives the text, and the update coming back from it must leave the field as
    // it is.
    clock.runPending();
    EXPECT_EQ(state->searchText(), QStringLiteral("note"));
    EXPECT_EQ(field->text(), QStringLiteral("note"));
}

TEST_F(BrowserToolbarTest, TheFieldFollowsTheSearchTextSetElsewhere)
{
    QLineEdit *field = toolbar->searchField()->field();
    type(Qt::Key_F, Qt::ControlModifier);
    type(Qt::Key_A);
    type(Qt::Key_B);
    // Setting a QLineEdit's text moves the cursor to the end, here position 2. A cursor still at 1
    // after the equal text "ab" therefore proves that the field was not written to.
    field->setCursorPosition(1);
    state->setSearchText(QStringLiteral("ab"));
    clock.runPending();
    EXPECT_EQ(field->cursorPosition(), 1) << "an equal text is not put in again";
    state->setSearchText(QString());
    clock.runPending();
    EXPECT_EQ(field->text(), QString());
}

TEST_F(BrowserToolbarTest, ANarrowBrowserHasNoSearchBoxAndCommandFDoesNothing)
{
    // At 650 the layout drops the search box altogether and at 800 it has one again, so the switch
    // lies somewhere between the two.
    settings->updateLayoutMode(650);
    clock.runPending();
    EXPECT_EQ(toolbar->searchBox(), nullptr);
    // Gives the focus a known place, so that it would be noticed if Command-F moved it.
    other->setFocus();
    type(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(other->hasFocus());
    type(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(state->viewMode(), ViewMode::list) << "the other keys still work";
    state->navigate(dir.url(QStringLiteral("a")));
    clock.runPending();
    type(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(state->currentURL(), dir.url());

    settings->updateLayoutMode(800);
    clock.runPending();
    // The box was gone in between, so it and its field are fetched again from the toolbar rather
    // than kept from before.
    ASSERT_NE(toolbar->searchBox(), nullptr);
    type(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(toolbar->searchField()->field()->hasFocus()) << "a new field comes back";
}

// The tooltip names what the next click will do, not the present state: while the inspector is
// shown it offers to hide it. Two clicks lead back to the start, through the binding made in
// SetUp.
TEST_F(BrowserToolbarTest, TheInspectorToggleFlipsTheSettingAndSaysWhatItWillDo)
{
    QToolButton *toggle = toolbar->inspectorToggle();
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide info for selected item"));
    EXPECT_TRUE(toggle->isChecked());
    click(toggle);
    EXPECT_FALSE(showInspector);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show info for selected item"));
    EXPECT_FALSE(toggle->isChecked());
    click(toggle);
    EXPECT_TRUE(showInspector);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide info for selected item"));
}

TEST_F(BrowserToolbarTest, SeveralChangesInOneTurnAreOneEvaluation)
{
    // Earlier evaluations, such as those from SetUp, are left out by counting from here.
    const int before = toolbar->evaluation().count();
    state->setViewMode(ViewMode::list);
    state->setSortKey(SortKey::size);
    state->navigate(dir.url(QStringLiteral("b")));
    // The queue turns once, after all three changes, so the count must rise by 1 and not by 3.
    // Running it between the changes would defeat the test.
    clock.runPending();
    EXPECT_EQ(toolbar->evaluation().count(), before + 1);
}

} // namespace
