/*
 * Drives the mini browser with real keys, clicks, menus and drops, and checks the navigation
 * state, the rows and the calls to the workspace that result. A test first creates files and sets
 * the state, then calls showMini(), which connects the view to the fixture's models. Work queued
 * by an action is run through the fixture's clock before the outcome is read. To tell a swallowed
 * key from one that was passed on, a second key monitor records whatever gets past the view. The
 * first test covers the static rules for ancestors and names without a view.
 */
#include "MiniBrowserView.h"

#include "BrowserFixture.h"
#include "InfoButton.h"
#include "MiniListView.h"
#include "MiniRow.h"
#include "QtPrinters.h"
#include "QuickLookCoordinator.h"
#include "SmartFolders.h"
#include "TruncatedLabel.h"
#include "dragdrop/DragHostView.h"
#include "dragdrop/FileDropModifier.h"
#include "events/EventMonitors.h"
#include "events/KeyCode.h"
#include "windows/PreviewPanel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>

namespace {

using platform::FileURL;

// The helpers share m_mini, so rowNames() may be called only after showMini() has set it.
class MiniBrowserViewTest : public BrowserFixture
{
protected:
    // The view reads the fixture's own state, watcher, favorites and recents, so a test can change
    // those directly and see the view follow.
    MiniBrowserView *showMini(QSize size = QSize(420, 420))
    {
        m_mini = host(new MiniBrowserView(state(), watcher(), favorites(), recents()), size);
        return m_mini;
    }

    // Names in the order the list holds them. A folder appears without its trailing slash, so
    // "Box/" reads as "Box".
    QStringList rowNames() const
    {
        QStringList names;
        for (const FileEntry &entry : m_mini->list()->entries())
            names << FileURL::lastPathComponent(entry.url);
        return names;
    }

    // Takes in every action of the menu, so a separator would show up as an extra title in a
    // comparison.
    QStringList menuTitles(QMenu *menu) const
    {
        QStringList titles;
        for (QAction *action : menu->actions())
            titles << action->text();
        return titles;
    }

    // Nothing selected gives nullopt rather than an empty string, so the two cannot be confused in
    // a comparison.
    std::optional<QString> selectedName() const
    {
        const auto selection = state().selection();
        return selection ? std::optional(FileURL::lastPathComponent(*selection)) : std::nullopt;
    }

    /// Records the keys that the mini browser passed on.
    void spyOnPassedKeys()
    {
        // The tests call this after showMini(), so the view's own monitor is registered first and
        // a key it swallows is not recorded here.
        m_spy = platform::EventMonitors::addLocalKeyDownMonitor(
                [this](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                    m_passed.push_back(event.keyCode());
                    // Handing the event back passes it on, so the spy itself does not swallow
                    // anything.
                    return event;
                });
    }

    // The monitor's callback captures this fixture, so it has to be removed before the fixture is
    // gone.
    ~MiniBrowserViewTest() override
    {
        if (m_spy)
            platform::EventMonitors::removeMonitor(*m_spy);
    }

    // Not owned here: the view is handed to host(), and a test that replaces it must clear this
    // pointer.
    MiniBrowserView *m_mini{ nullptr };
    std::optional<platform::EventMonitorToken> m_spy;
    // Key codes in the order they came through; it stays empty as long as the view swallows the
    // keys.
    std::vector<quint16> m_passed;
};

TEST(MiniBrowserRules, TheAncestorChainRunsFromTheFolderToTheRootAndHoldsAtMost64)
{
    const auto paths = [](const QList<QUrl> &chain) {
        QStringList list;
        for (const QUrl &url : chain)
            list << url.toString();
        return list;
    };
    EXPECT_EQ(paths(MiniBrowserView::ancestorChain(QUrl(QStringLiteral("file:///")))),
              QStringList{ "file:///" });
    EXPECT_EQ(paths(MiniBrowserView::ancestorChain(QUrl(QStringLiteral("file:///a/b/")))),
              QStringList({ "file:///a/b/", "file:///a/", "file:///" }));
    // The same folder without its trailing slash must give the same chain.
    EXPECT_EQ(paths(MiniBrowserView::ancestorChain(QUrl(QStringLiteral("file:///a/b")))),
              QStringList({ "file:///a/b/", "file:///a/", "file:///" }))
            << "each a folder URL";

    // Builds /d1/d2/…/d70, deeper than the limit.
    QString deep;
    for (int level = 1; level <= 70; ++level)
        deep += QStringLiteral("/d%1").arg(level);
    const auto chain = MiniBrowserView::ancestorChain(FileURL::folderURL(deep));
    ASSERT_EQ(chain.size(), MiniBrowserView::kMaximumAncestors);
    EXPECT_EQ(chain.first(), FileURL::folderURL(deep));
    // With 64 entries starting at d70, the last is 70 - 63 = d7; d1 to d6 and the root are cut
    // off.
    EXPECT_EQ(MiniBrowserView::displayName(chain.last()), QStringLiteral("d7"))
            << "the 64 nearest, the folder itself included";

    // The name is the last path component whether or not a slash follows it. The root has no
    // component and is shown as "/", and the rule also holds for a URL that is not a file.
    const struct
    {
        QString url;
        QString name;
    } names[] = {
        { "file:///", "/" },
        { "file:///a/b/", "b" },
        { "file:///a/b", "b" },
        { "file:///a/report.txt", "report.txt" },
        { "quaddle:///recents", "recents" },
    };
    for (const auto &row : names)
        EXPECT_EQ(MiniBrowserView::displayName(QUrl(row.url)), row.name) << row.url.toStdString();
}

TEST_F(MiniBrowserViewTest, TheLocationMenuOffersTheAncestorsWithTheirSymbols)
{
    make({ "Documents/Work/" });
    state().navigate(homeURL("Documents/Work/"));
    showMini();
    ASSERT_TRUE(m_mini->locationMenuButton()->isVisible());
    EXPECT_FALSE(m_mini->smartFolderLabel()->isVisible());
    EXPECT_EQ(m_mini->locationTitle(), QStringLiteral("Work"));
    EXPECT_EQ(m_mini->locationSymbol(), QStringLiteral("folder"));
    QStringList expected{ "Work", "Documents" };
    // The depth of the test's home folder is not fixed, so the expected titles are derived from
    // its path. Walking the parts backwards puts the nearest folder first: a home of /tmp/x would
    // add "x" and "tmp" before the root.
    const QStringList homeParts = homePath().split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = homeParts.size() - 1; i >= 0; --i)
        expected << homeParts.at(i);
    expected << "/";
    EXPECT_EQ(menuTitles(m_mini->locationMenu()), expected);
    EXPECT_EQ(m_mini->folderSymbol(homeURL("Documents/")), QStringLiteral("doc"))
            << "a favorite's own symbol";
    // A URL made from a plain path must find the favorite as well as a folder URL does.
    EXPECT_EQ(m_mini->folderSymbol(QUrl::fromLocalFile(homePath("Documents"))),
              QStringLiteral("doc"));
    EXPECT_EQ(m_mini->folderSymbol(QUrl(QStringLiteral("file:///"))),
              QStringLiteral("internaldrive"));

    // Choosing one goes there.
    m_mini->locationMenu()->actions().at(1)->trigger();
    // The action at index 1 was Documents, the parent, because the menu begins with the current
    // folder.
    m_clock.runPending();
    EXPECT_EQ(state().currentURL(), homeURL("Documents/"));
    EXPECT_EQ(m_mini->locationTitle(), QStringLiteral("Documents"));
    EXPECT_EQ(m_mini->locationSymbol(), QStringLiteral("doc"));
    // The menu has been rebuilt and starts from the new folder.
    EXPECT_EQ(menuTitles(m_mini->locationMenu()).first(), QStringLiteral("Documents"));
}

TEST_F(MiniBrowserViewTest, AtTheRootTheMenuHoldsOnlyTheRootAndLeftDoesNothing)
{
    state().navigate(QUrl(QStringLiteral("file:///")));
    showMini();
    EXPECT_EQ(menuTitles(m_mini->locationMenu()), QStringList{ "/" });
    EXPECT_EQ(m_mini->locationSymbol(), QStringLiteral("internaldrive"));
    spyOnPassedKeys();
    type(Qt::Key_Left);
    EXPECT_EQ(state().currentURL(), QUrl(QStringLiteral("file:///")));
    // The root has no parent to go to, yet the key must not travel on to anything else.
    EXPECT_TRUE(m_passed.empty()) << "swallowed";
}

TEST_F(MiniBrowserViewTest, TheFavoritesMenuGoesToAFavorite)
{
    make({ "Documents/", "Downloads/" });
    showMini();
    EXPECT_EQ(m_mini->favoritesButton()->toolTip(), QStringLiteral("Favorites"));
    // The expected titles come from the favorites themselves, so the menu has to hold the same
    // items in the same order. That also lets an index into the titles pick the matching action.
    QStringList titles;
    for (const SidebarItem &item : favorites().items())
        titles << item.title;
    ASSERT_EQ(menuTitles(m_mini->favoritesMenu()), titles);
    const qsizetype documents = titles.indexOf(QStringLiteral("Documents"));
    // indexOf() gives -1 for a missing title, which must not be used as an index below.
    ASSERT_GE(documents, 0);
    m_mini->favoritesMenu()->actions().at(documents)->trigger();
    m_clock.runPending();
    EXPECT_EQ(state().currentURL(), homeURL("Documents/"));
    // Choosing a favorite counts as navigation: it can be undone with Back, and there is nothing
    // ahead.
    EXPECT_TRUE(m_mini->backButton()->isEnabled());
    EXPECT_FALSE(m_mini->forwardButton()->isEnabled());
}

TEST_F(MiniBrowserViewTest, UpAndDownStepClampedAndStartFromEitherEnd)
{
    make({ "a.txt", "b.txt", "c.txt" });
    showMini();
    ASSERT_EQ(rowNames(), QStringList({ "a.txt", "b.txt", "c.txt" }));
    spyOnPassedKeys();
    // Each row starts from the selection that the row before left. With nothing selected, Up
    // begins at the last item; at "a.txt" and "c.txt" a further step stays put instead of wrapping
    // round. Shift does not extend the selection, it just steps.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> selected;
    } steps[] = {
        { Qt::Key_Up, {}, "c.txt" },
        { Qt::Key_Up, {}, "b.txt" },
        { Qt::Key_Up, {}, "a.txt" },
        { Qt::Key_Up, {}, "a.txt" },
        { Qt::Key_Down, Qt::ShiftModifier, "b.txt" },
        { Qt::Key_Down, {}, "c.txt" },
        { Qt::Key_Down, {}, "c.txt" },
    };
    for (const auto &step : steps) {
        type(step.key, step.modifiers);
        EXPECT_EQ(selectedName(), step.selected);
    }
    EXPECT_TRUE(m_passed.empty()) << "every step is swallowed";

    state().setSelection(std::nullopt);
    type(Qt::Key_Down);
    EXPECT_EQ(selectedName(), QStringLiteral("a.txt")) << "nothing selected: the first";
    // The rows must show the selection too, not only the state.
    EXPECT_TRUE(m_mini->list()->row(0)->isSelected());
    EXPECT_FALSE(m_mini->list()->row(1)->isSelected());

    // Command and Option pass the arrows on untouched.
    for (Qt::KeyboardModifiers modifiers : { Qt::ControlModifier, Qt::AltModifier }) {
        // Emptied in each round, so that the vector holds just the key typed with this modifier.
        // On macOS, Qt reports Command as ControlModifier.
        m_passed.clear();
        type(Qt::Key_Down, modifiers);
        EXPECT_EQ(selectedName(), QStringLiteral("a.txt"));
        EXPECT_EQ(m_passed, std::vector<quint16>{ platform::KeyCode::downArrow });
    }
}

TEST_F(MiniBrowserViewTest, DownPastTheVisibleRowsSelectsWithoutScrolling)
{
    QStringList names;
    // The numbers are padded to two digits, so sorting by name gives the same order as counting:
    // "file-02" comes before "file-10".
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("file-%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    make(names);
    showMini(QSize(420, 300));
    const auto visible = m_mini->list()->visibleRange();
    ASSERT_TRUE(visible.has_value());
    // Stepping goes three rows beyond the last visible one. A last row of at most 29 makes that at
    // most 32, well within the 40 files.
    ASSERT_LT(visible->second, 30);
    // The first Down selects row 0, so reaching row n takes n + 1 presses. If the last visible row
    // were 9, the loop would press 13 times and end on row 12.
    for (int i = 0; i <= visible->second + 3; ++i)
        type(Qt::Key_Down);
    EXPECT_EQ(selectedName(), names.at(visible->second + 3));
    // The selected row is now out of sight, and the list must still be at its top.
    EXPECT_EQ(m_mini->list()->verticalScrollBar()->value(), 0);
}

TEST_F(MiniBrowserViewTest, ReturnEnterAndRightOpenSpacePreviewsAndLeftGoesUp)
{
    make({ "Box/inner.txt", "notes.txt" });
    showMini();
    spyOnPassedKeys();
    // Without a selection they do nothing, and are still swallowed.
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Right, Qt::Key_Space }) {
        type(key);
        EXPECT_EQ(state().currentURL(), homeURL());
    }
    EXPECT_TRUE(m_passed.empty());
    // Looks for opens only, because the workspace may have recorded calls of other kinds.
    EXPECT_TRUE(std::none_of(
            m_workspace.calls().begin(), m_workspace.calls().end(),
            [](const auto &record) { return record.call == platform::FakeWorkspace::Call::open; }));

    state().selectSingle(homeURL("notes.txt"));
    type(Qt::Key_Return);
    ASSERT_FALSE(m_workspace.calls().empty());
    // The open need not be the first call recorded, so it is searched for, and the end is ruled
    // out before the record is read.
    auto opened = std::find_if(
            m_workspace.calls().begin(), m_workspace.calls().end(),
            [](const auto &record) { return record.call == platform::FakeWorkspace::Call::open; });
    ASSERT_NE(opened, m_workspace.calls().end());
    EXPECT_EQ(opened->urls, QList<QUrl>{ homeURL("notes.txt") });
    // Return left the selection in place, so Space previews the same file.
    type(Qt::Key_Space);
    ASSERT_NE(QuickLookCoordinator::shared().item(), nullptr);
    EXPECT_EQ(QuickLookCoordinator::shared().item()->url(), homeURL("notes.txt"));
    type(Qt::Key_Space);
    EXPECT_FALSE(platform::PreviewPanel::shared()->isVisible()) << "the second Space closes it";

    // On a folder these keys navigate instead of going to the workspace. Left returns to the
    // parent, so the second key starts from the same place as the first.
    for (Qt::Key key : { Qt::Key_Right, Qt::Key_Enter }) {
        state().selectSingle(homeURL("Box/"));
        type(key);
        EXPECT_EQ(state().currentURL(), homeURL("Box/"));
        EXPECT_EQ(rowNames(), QStringList{ "inner.txt" });
        type(Qt::Key_Left);
        EXPECT_EQ(state().currentURL(), homeURL());
    }
    EXPECT_TRUE(m_passed.empty());
}

TEST_F(MiniBrowserViewTest, RecentsShowTheirNameAndListTheStoreUnnarrowed)
{
    make({ "zeta.txt", "Alpha.txt" });
    recents().start();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both results carry the same date, and the names are not in alphabetical order. The row order
    // checked below therefore shows that the view keeps the store's order and does not sort by
    // name.
    query().setResults({ { homePath("zeta.txt"), std::nullopt, now },
                         { homePath("Alpha.txt"), std::nullopt, now } });
    // The results reach the store through queued work, so the clock runs until both entries are
    // there.
    ASSERT_TRUE(m_clock.runUntil([&] { return recents().entries().size() == 2; }));
    // This text matches only one of the two files, so a list that applied it would lose
    // "Alpha.txt".
    state().setSearchText(QStringLiteral("zeta"));
    state().navigate(SmartFolders::recents());
    showMini();
    EXPECT_FALSE(m_mini->locationMenuButton()->isVisible());
    EXPECT_TRUE(m_mini->smartFolderLabel()->isVisible());
    EXPECT_EQ(m_mini->locationSymbol(), QStringLiteral("clock"));
    EXPECT_EQ(m_mini->locationTitle(), QStringLiteral("Recents"));
    // Recents are not a folder on disk, so there is nothing for the watcher to follow.
    EXPECT_FALSE(watcher().watchedURL().has_value());
    EXPECT_EQ(rowNames(), QStringList({ "zeta.txt", "Alpha.txt" }))
            << "the search text never narrows the mini list";

    spyOnPassedKeys();
    // Recents have no parent folder, so Left stays where it is; the last check of this test shows
    // that the key is swallowed all the same.
    type(Qt::Key_Left);
    EXPECT_EQ(state().currentURL(), SmartFolders::recents());
    // The first Down selects "zeta.txt", the second "Alpha.txt".
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    EXPECT_EQ(selectedName(), QStringLiteral("Alpha.txt"));
    type(Qt::Key_Space);
    ASSERT_NE(QuickLookCoordinator::shared().item(), nullptr);
    EXPECT_EQ(QuickLookCoordinator::shared().item()->url(), homeURL("Alpha.txt"));
    type(Qt::Key_Return);
    EXPECT_TRUE(std::any_of(m_workspace.calls().begin(), m_workspace.calls().end(),
                            [&](const auto &record) {
                                return record.call == platform::FakeWorkspace::Call::open
                                       && record.urls == QList<QUrl>{ homeURL("Alpha.txt") };
                            }));
    EXPECT_TRUE(m_passed.empty());
}

TEST_F(MiniBrowserViewTest, KeysGoToATextFieldBeingEditedAndToOtherWindows)
{
    make({ "a.txt", "b.txt" });
    showMini();
    auto *field = new QLineEdit(m_mini);
    field->show();
    field->setFocus();
    m_clock.runPending();
    // Without the focus the keys would act on the list, and the checks below would be testing
    // something else.
    ASSERT_TRUE(field->hasFocus());
    type(Qt::Key_Down);
    type(Qt::Key_Left);
    // Down would have selected "a.txt" and Left would have gone to the parent folder, so both
    // unchanged values show that the view left the keys alone.
    EXPECT_FALSE(state().selection().has_value());
    EXPECT_EQ(state().currentURL(), homeURL());
    // Removed so that the second half does not pass merely because a text field is being edited.
    // Deleting a child also takes it out of its parent, so the view does not delete it again.
    delete field;

    QWidget preferences;
    preferences.show();
    QApplication::setActiveWindow(&preferences);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preferences));
    // Sent straight to the other window's handle: the view must tell keys meant for its own window
    // from these.
    QTest::keyClick(preferences.windowHandle(), Qt::Key_Down);
    QTest::keyClick(preferences.windowHandle(), Qt::Key_Left);
    m_clock.runPending();
    EXPECT_FALSE(state().selection().has_value());
    EXPECT_EQ(state().currentURL(), homeURL());
}

TEST_F(MiniBrowserViewTest, AClickOpensAFolderAtOnceAndSelectsAFileAlone)
{
    make({ "Box/inner.txt", "a.txt", "b.txt" });
    showMini();
    // Starts with two files selected, so that the click below has a multiple selection to replace.
    state().selectSingle(homeURL("a.txt"));
    state().toggleSelection(homeURL("b.txt"));
    ASSERT_EQ(state().selectedURLs().size(), 2);
    m_clock.runPending();

    // Command is ignored: there is no multiple selection here.
    click(m_mini->list()->row(1)->host(), {}, Qt::ControlModifier);
    // Row 1 is "a.txt", after the folder. Had the click toggled it, "a.txt" would have dropped out
    // and "b.txt" stayed; instead "a.txt" is left alone in the selection.
    EXPECT_EQ(state().selection(), homeURL("a.txt"));
    EXPECT_EQ(state().selectedURLs(), QSet<QUrl>{ homeURL("a.txt") });
    EXPECT_EQ(state().currentURL(), homeURL());

    ASSERT_EQ(rowNames().first(), QStringLiteral("Box"));
    // A single click is enough to enter a folder, where a file needs a double click to open.
    click(m_mini->list()->row(0)->host());
    EXPECT_EQ(state().currentURL(), homeURL("Box/"));
    EXPECT_EQ(rowNames(), QStringList{ "inner.txt" });
    EXPECT_FALSE(m_mini->forwardButton()->isEnabled()) << "navigating clears the way forward";
    EXPECT_TRUE(m_mini->backButton()->isEnabled());

    // The row is fetched anew, because row 0 is now "inner.txt" in the folder just opened.
    doubleClick(m_mini->list()->row(0)->host());
    EXPECT_TRUE(std::any_of(m_workspace.calls().begin(), m_workspace.calls().end(),
                            [&](const auto &record) {
                                return record.call == platform::FakeWorkspace::Call::open
                                       && record.urls == QList<QUrl>{ homeURL("Box/inner.txt") };
                            }));

    // Command with the left bracket goes back, and with the right bracket forward again.
    type(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(state().currentURL(), homeURL());
    EXPECT_TRUE(m_mini->forwardButton()->isEnabled());
    type(Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(state().currentURL(), homeURL("Box/"));
}

TEST_F(MiniBrowserViewTest, RowsShowTheirItemTheirChevronAndTheirInfoButton)
{
    make({ "Box/", "notes.txt" });
    showMini();
    MiniRow *folder = m_mini->list()->row(0);
    MiniRow *file = m_mini->list()->row(1);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(folder->look()->name(), QStringLiteral("Box"));
    EXPECT_TRUE(folder->look()->showsChevron());
    EXPECT_FALSE(file->look()->showsChevron());
    EXPECT_EQ(file->infoButton()->url(), homeURL("notes.txt"));
    EXPECT_EQ(file->rowBackground(), QColor(Qt::transparent));
    // The hover state changes only once the move has been handled, so the test waits for it
    // instead of reading it at once.
    QTest::mouseMove(file->host(), file->host()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isHovering(); }));
    // Hovering uses the selection colour with its alpha multiplied by the opacity, not replaced by
    // it, so a highlight that is already translucent becomes fainter still.
    QColor hovered = file->palette().color(QPalette::Highlight);
    hovered.setAlphaF(hovered.alphaF() * float(MiniRow::kHoverOpacity));
    EXPECT_EQ(file->rowBackground(), hovered);
    QTest::mouseMove(folder->host(), folder->host()->rect().center());
    // Entering one row must end the hover on the other, so that the two are not tinted together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !file->isHovering(); }));
    EXPECT_TRUE(folder->isHovering());
    EXPECT_EQ(file->rowBackground(), QColor(Qt::transparent));
    // QRect::right() is left + width - 1, so the last pixel of a row is width - 1. With a width of
    // 400 and an inset of 8, the button would end at 391.
    EXPECT_EQ(file->infoButton()->geometry().right(),
              file->width() - 1 - MiniRow::kInfoTrailingInset);
    EXPECT_EQ(file->height(), MiniRow::rowHeight());

    state().selectSingle(homeURL("notes.txt"));
    m_clock.runPending();
    // Selection shows the highlight at its full strength, unlike hovering.
    EXPECT_EQ(file->rowBackground(), file->palette().color(QPalette::Highlight));
    EXPECT_TRUE(file->infoButton()->isSelected());
    EXPECT_EQ(file->look()->textColor(), QColor(Qt::white));

    // The info button opens the item's popover and leaves the selection.
    click(folder->infoButton());
    EXPECT_TRUE(folder->infoButton()->isShowing());
    // A click on the folder's row would have navigated into it, so the button has to keep its
    // click from the row.
    EXPECT_EQ(state().selection(), homeURL("notes.txt"));
    EXPECT_EQ(state().currentURL(), homeURL());
    // Closes the popover so that it does not stay open when the view is torn down.
    folder->infoButton()->popover()->performClose();
}

TEST_F(MiniBrowserViewTest, AnEmptyFolderSaysSoAndItsKeysAreSwallowed)
{
    make({ "Empty/" });
    state().navigate(homeURL("Empty/"));
    showMini();
    EXPECT_TRUE(m_mini->list()->emptyLabel()->isVisible());
    EXPECT_EQ(m_mini->list()->emptyLabel()->text(), QStringLiteral("Empty folder"));
    EXPECT_EQ(m_mini->list()->emptyLabel()->geometry().top(), MiniListView::kEmptyTopInset);
    spyOnPassedKeys();
    type(Qt::Key_Down);
    type(Qt::Key_Up);
    // There is no row to step to, but the arrows still count as handled.
    EXPECT_TRUE(m_passed.empty());
    EXPECT_FALSE(state().selection().has_value());

    // The file is created while the view is already showing, so it can appear only if the change
    // on disk is noticed.
    make({ "Empty/new.txt" });
    ASSERT_TRUE(m_clock.runUntil([&] { return rowNames() == QStringList{ "new.txt" }; }))
            << "the watcher follows the folder";
    EXPECT_FALSE(m_mini->list()->emptyLabel()->isVisible());
}

TEST_F(MiniBrowserViewTest, TheListTakesDropsForTheCurrentFolder)
{
    make({ "Box/", "elsewhere/moved.txt" });
    state().navigate(homeURL("Box/"));
    showMini();
    // The drop target follows the navigation rather than staying with the folder the fixture began
    // in.
    ASSERT_EQ(m_mini->list()->dropTarget()->destination(), homeURL("Box/"));
    // The events hold only a pointer to this data, so it has to live until both have been sent.
    QMimeData data;
    data.setUrls({ homeURL("elsewhere/moved.txt") });
    // Follows the order of a real drag: the list must accept the enter event before it is sent the
    // drop. Both copy and move are offered.
    QDragEnterEvent enter(m_mini->list()->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, {});
    QApplication::sendEvent(m_mini->list(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(m_mini->list()->rect().center()), Qt::CopyAction | Qt::MoveAction,
                    &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_mini->list(), &drop);
    // Runs the queued work before the disk and the rows are looked at.
    m_clock.runPending();
    // Checks that the file has arrived in the folder, not whether its source has gone.
    EXPECT_TRUE(QFileInfo::exists(homePath("Box/moved.txt")));
    EXPECT_EQ(rowNames(), QStringList{ "moved.txt" });
}

TEST_F(MiniBrowserViewTest, TheKeyMonitorLivesWhileTheViewIsOnScreen)
{
    make({ "a.txt" });
    showMini();
    EXPECT_TRUE(m_mini->hasKeyMonitor());
    EXPECT_EQ(watcher().watchedURL(), homeURL());
    m_mini->hide();
    EXPECT_FALSE(m_mini->hasKeyMonitor());
    // With the monitor gone while the view is hidden, Down must not select "a.txt".
    type(Qt::Key_Down);
    EXPECT_FALSE(state().selection().has_value());
    m_mini->show();
    EXPECT_TRUE(m_mini->hasKeyMonitor());

    // Replaced by another view, nothing of it answers keys any more.
    m_panel->setContentView(new QWidget);
    // The view has been replaced and may already be destroyed, so the pointer is cleared rather
    // than left dangling.
    m_mini = nullptr;
    type(Qt::Key_Down);
    EXPECT_FALSE(state().selection().has_value());
}

} // namespace
