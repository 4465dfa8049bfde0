/*
 * Checks how the listing moves its current item by keys and how key events, openings, drags and
 * menu entries are routed. Stepping is tested as plain functions over a list of entries, with the
 * current item given by URL and an optional index hint. The key tests build events for a floating
 * panel, another window or no window, and ask first for the Command-R shortcut and the general key
 * gate, then for the combined route. The remaining tests change a BrowserState and read the
 * outcome from it, from a recording workspace or from the returned lists.
 */
#include "rules/ArrowKeyNav.h"
#include "BrowserState.h"
#include "PickerPanel.h"
#include "QtPrinters.h"
#include "desktop/Keyboard.h"
#include "events/KeyEvent.h"
#include "rules/ListingRules.h"
#include "testing/FakeKeyboard.h"
#include "testing/FakeWorkspace.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using platform::KeyEvent;
namespace Flag = platform::ModifierFlag;
namespace KeyCode = platform::KeyCode;

namespace {

FileEntry entry(const QUrl &url, bool isDirectory = false)
{
    FileEntry made;
    made.url = url;
    made.isDirectory = isDirectory;
    return made;
}

QList<FileEntry> entries(int count)
{
    QList<FileEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(entry(QUrl(QStringLiteral("file:///srv/f%1").arg(i))));
    return list;
}

// One step through a list of count entries. Here current and expected are indices that the test
// turns into URLs; an empty current means no current item, and an empty expected means no result.
struct StepCase
{
    const char *name;
    int count;
    /// -1 for an item that is not listed.
    std::optional<int> current;
    int by;
    std::optional<int> expected;
};

TEST(ArrowKeyNav, StepsClampedAtBothEnds)
{
    // Without a listed current item the size of the step is ignored and its sign picks the end: 3
    // gives index 0, -7 gives index 4 of five, and 0 counts as forward. Otherwise the sum is
    // clamped: 5 + 7 = 12 becomes 9 in a list of ten, and 3 - 7 = -4 becomes 0.
    const StepCase cases[]{
        { "nothing to step through", 0, std::nullopt, 1, std::nullopt },
        { "nothing to step through, from an item", 0, -1, -1, std::nullopt },
        { "no current item, forward", 5, std::nullopt, 1, 0 },
        { "no current item, backward", 5, std::nullopt, -1, 4 },
        { "no current item, a step of 0", 5, std::nullopt, 0, 0 },
        { "an item not listed, forward", 5, -1, 3, 0 },
        { "an item not listed, backward", 5, -1, -7, 4 },
        { "one forward", 5, 2, 1, 3 },
        { "one back", 5, 2, -1, 1 },
        { "past the end stays on the last", 5, 4, 1, 4 },
        { "past the start stays on the first", 5, 0, -1, 0 },
        { "a row of seven from position 3", 12, 3, 7, 10 },
        { "a row of seven from position 5 of ten, clamped", 10, 5, 7, 9 },
        { "a row of seven back from position 3", 10, 3, -7, 0 },
        { "a long way forward", 10, 5, 1'000'000, 9 },
    };
    for (const StepCase &row : cases) {
        SCOPED_TRACE(row.name);
        const QList<FileEntry> list = entries(row.count);
        std::optional<QUrl> current;
        if (row.current)
            current = *row.current < 0 ? QUrl("file:///elsewhere") : list.at(*row.current).url;
        std::optional<QUrl> expected;
        if (row.expected)
            expected = list.at(*row.expected).url;
        EXPECT_EQ(ArrowKeyNav::step(list, current, row.by), expected);
    }
}

TEST(ArrowKeyNav, AHintIsTakenOnlyWhereItNamesTheCurrentEntry)
{
    const QList<FileEntry> list = entries(10);
    const QUrl current = list.at(6).url;
    // No hint, the right one, a wrong one in range, and three out of range, with 10 just past the
    // end. The answers must not differ: 6 + 1 = 7, and 6 - 10 clamped to 0. Believing the hint 2
    // would give 3.
    for (const std::optional<qsizetype> hint :
         { std::optional<qsizetype>(), std::optional<qsizetype>(6), std::optional<qsizetype>(2),
           std::optional<qsizetype>(-1), std::optional<qsizetype>(10),
           std::optional<qsizetype>(99) }) {
        // -2 marks the case without a hint, since -1 is itself one of the hints.
        SCOPED_TRACE(hint ? *hint : -2);
        EXPECT_EQ(ArrowKeyNav::stepIndex(list, current, 1, hint), 7);
        EXPECT_EQ(ArrowKeyNav::stepIndex(list, current, -10, hint), 0);
    }
    // Index 3 exists but holds another URL, so the item counts as not listed and a forward step
    // lands on the first entry.
    EXPECT_EQ(ArrowKeyNav::stepIndex(list, QUrl("file:///elsewhere"), 1, 3), 0);
    EXPECT_EQ(ArrowKeyNav::stepIndex({}, current, 1, 0), std::nullopt);
}

TEST(ArrowKeyNav, ComparesURLsExactly)
{
    const QList<FileEntry> list{ entry(QUrl("file:///srv/Folder/"), true),
                                 entry(QUrl("file:///srv/file")) };
    EXPECT_EQ(ArrowKeyNav::step(list, QUrl("file:///srv/Folder/"), 1), QUrl("file:///srv/file"));
    // Were the slash ignored, the folder would be found at index 0 and the step would give the
    // file instead.
    EXPECT_EQ(ArrowKeyNav::step(list, QUrl("file:///srv/Folder"), 1), QUrl("file:///srv/Folder/"))
            << "without its slash the folder is another URL, not listed";
}

/// Key events typed into the floating panel, a text field of it, or
/// another window.
class KeyGateTest : public testing::Test
{
protected:
    KeyGateTest()
    {
        auto *layout = new QVBoxLayout(&m_panel);
        m_field = new QLineEdit;
        layout->addWidget(m_field);
        m_panel.show();
        m_other.show();
    }

    PickerPanel m_panel;
    QWidget m_other;
    QLineEdit *m_field{ nullptr };
};

// A key press with its modifier flags, and the expected answers of isRevealInFinder (reveal) and
// passesKeyGate (gate) while the panel has the key and its text field has no focus.
struct GateCase
{
    const char *name;
    quint16 code;
    quint64 flags;
    bool reveal;
    bool gate;
};

TEST_F(KeyGateTest, CommandRAndTheKeyGate)
{
    // Reveal wants Command and no other flag, so even Caps Lock spoils it. The gate is looser:
    // Shift, Control, Caps Lock and the keypad and Function flags pass with an arrow, while Option
    // or Command closes it. Command-R therefore fails the gate, which is why routing has to look
    // for it first.
    const GateCase cases[]{
        { "Command-R", KeyCode::r, Flag::command, true, false },
        { "Command-Shift-R", KeyCode::r, Flag::command | Flag::shift, false, false },
        { "Command-Option-R", KeyCode::r, Flag::command | Flag::option, false, false },
        { "Command-Control-R", KeyCode::r, Flag::command | Flag::control, false, false },
        { "Command-R with Caps Lock", KeyCode::r, Flag::command | Flag::capsLock, false, false },
        { "Command-R on the keypad flag", KeyCode::r, Flag::command | Flag::numericPad, false,
          false },
        { "Command-R with Function", KeyCode::r, Flag::command | Flag::function, false, false },
        { "R alone", KeyCode::r, 0, false, true },
        { "Command-E", KeyCode::e, Flag::command, false, false },
        { "Down", KeyCode::downArrow, Flag::numericPad | Flag::function, false, true },
        { "Shift-Down", KeyCode::downArrow, Flag::shift, false, true },
        { "Control-Down", KeyCode::downArrow, Flag::control, false, true },
        { "Caps Lock Down", KeyCode::downArrow, Flag::capsLock, false, true },
        { "Option-Down", KeyCode::downArrow, Flag::option, false, false },
        { "Command-Down", KeyCode::downArrow, Flag::command, false, false },
    };
    for (const GateCase &row : cases) {
        SCOPED_TRACE(row.name);
        const KeyEvent inPanel(row.code, row.flags, &m_panel);
        EXPECT_EQ(ArrowKeyNav::isRevealInFinder(inPanel), row.reveal);
        EXPECT_EQ(ListingRules::passesKeyGate(inPanel), row.gate);
        // The same keys must be refused when the event has no window or belongs to another one,
        // whatever the row expects for the panel.
        for (const KeyEvent &elsewhere :
             { KeyEvent(row.code, row.flags, nullptr), KeyEvent(row.code, row.flags, &m_other) }) {
            EXPECT_FALSE(ArrowKeyNav::isRevealInFinder(elsewhere));
            EXPECT_FALSE(ListingRules::passesKeyGate(elsewhere));
        }
    }
    // Once the text field has the focus, keys in the panel belong to it, so even the combinations
    // accepted above are refused.
    m_field->setFocus();
    EXPECT_FALSE(ArrowKeyNav::isRevealInFinder(KeyEvent(KeyCode::r, Flag::command, &m_panel)));
    EXPECT_FALSE(ListingRules::passesKeyGate(KeyEvent(KeyCode::downArrow, 0, &m_panel)));
}

TEST_F(KeyGateTest, RoutesCommandRBeforeTheGate)
{
    // Not passed to any call below, yet it records what they ask of the workspace, so it has to
    // exist before the first key is routed.
    platform::FakeWorkspace workspace;
    BrowserState state(QUrl("file:///srv/"));
    using Route = ListingRules::KeyRoute;
    // With nothing selected the shortcut is still consumed, so it does not travel on as an
    // ordinary key, but the workspace is not called.
    EXPECT_EQ(ListingRules::routeKey(KeyEvent(KeyCode::r, Flag::command, &m_panel), state),
              Route::consumed);
    EXPECT_TRUE(workspace.calls().empty());
    state.selectSingle(QUrl("file:///srv/a"));
    EXPECT_EQ(ListingRules::routeKey(KeyEvent(KeyCode::r, Flag::command, &m_panel), state),
              Route::consumed);
    ASSERT_EQ(workspace.calls().size(), 1u);
    EXPECT_EQ(workspace.calls()[0].urls, QList<QUrl>{ QUrl("file:///srv/a") });
    EXPECT_EQ(ListingRules::routeKey(KeyEvent(KeyCode::downArrow, 0, &m_panel), state),
              Route::keyTable);
    EXPECT_EQ(ListingRules::routeKey(KeyEvent(KeyCode::downArrow, 0, &m_other), state),
              Route::passed);
}

TEST(ListingRules, OpenRoutineDecidesByTheDirectoryPathAlone)
{
    platform::FakeWorkspace workspace;
    BrowserState state(QUrl("file:///srv/"));
    // The trailing slash alone decides. Without it the URL goes to the workspace and the location
    // stays put; with it the state navigates and the number of workspace calls remains 1.
    ListingRules::openOrNavigate(QUrl("file:///srv/Folder"), state);
    EXPECT_EQ(state.currentURL(), QUrl("file:///srv/"));
    ASSERT_EQ(workspace.calls().size(), 1u);
    EXPECT_EQ(workspace.calls()[0].call, platform::FakeWorkspace::Call::open)
            << "a folder URL without its slash is handed to the workspace";
    ListingRules::openOrNavigate(QUrl("file:///srv/Folder/"), state);
    EXPECT_EQ(state.currentURL(), QUrl("file:///srv/Folder/"));
    EXPECT_EQ(workspace.calls().size(), 1u);
}

TEST(ListingRules, DragListAndMenuExtrasFollowTheHighlightedSet)
{
    BrowserState state(QUrl("file:///srv/"));
    const QUrl a("file:///srv/a");
    const QUrl b("file:///srv/b");
    const QUrl c("file:///srv/c");
    // Holds the state by reference, so each call sees the selection of that moment. The returned
    // actions belong to the caller and are deleted once their text is read.
    const auto titles = [&](const QUrl &url) {
        QStringList list;
        for (QAction *action : ListingRules::itemMenuExtras(state, url)) {
            list << action->text();
            delete action;
        }
        return list;
    };
    state.selectSingle(a);
    EXPECT_EQ(ListingRules::dragList(state, a), QList<QUrl>{ a }) << "the only selected item";
    EXPECT_EQ(titles(a), QStringList{ "New Folder" });
    state.setSelectedURLs({ a, b });
    const QList<QUrl> dragged = ListingRules::dragList(state, b);
    // Compared as sets, because the order of the dragged items is not part of what is checked.
    EXPECT_EQ(QSet<QUrl>(dragged.begin(), dragged.end()), (QSet<QUrl>{ a, b }));
    // An item outside the selection is dragged alone, and its menu offers no entry for the
    // selection; the two selected items do not come along.
    EXPECT_EQ(ListingRules::dragList(state, c), QList<QUrl>{ c });
    EXPECT_EQ(titles(b), QStringList({ "New Folder with Selection (2 Items)", "New Folder" }));
    EXPECT_EQ(titles(c), QStringList{ "New Folder" });
}

} // namespace
