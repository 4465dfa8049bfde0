/*
 * Places the root view in both of its modes and checks what it puts where: a title row or a strip,
 * the full or the mini browser, and the toast overlay on top. The browsers are mostly plain
 * widgets from test factories, marked with a property that tells which one is in place. Changes go
 * in through the shared settings and the browser state, and take effect when the manual clock runs
 * its pending work, so the tests call runPending() before they look. Fades move on only as that
 * clock is advanced.
 */
#include "RootView.h"

#include "AppSettings.h"
#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "FolderDidChange.h"
#include "QuickLookCoordinator.h"
#include "TestDir.h"
#include "ToastCard.h"
#include "ToastCenter.h"
#include "ToastOverlay.h"
#include "testing/ManualClock.h"
#include "views/FileListView.h"
#include "views/FolderListing.h"

#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class RootViewTest : public ::testing::Test
{
protected:
    // The factories count the browsers they make in m_made and mark each with its kind. They hold
    // on to the fixture, so the roots made from them must not outlive the test.
    ShellServices services()
    {
        ShellServices made;
        made.makeFullBrowser = [this](BrowserState &, DirectoryWatcher &) -> QWidget * {
            ++m_made;
            auto *full = new QWidget;
            full->setProperty("browser", "full");
            return full;
        };
        made.makeMiniBrowser = [this](BrowserState &, DirectoryWatcher &) -> QWidget * {
            ++m_made;
            auto *mini = new QWidget;
            mini->setProperty("browser", "mini");
            return mini;
        };
        made.makeTitlebarMenu = [] {
            auto *menu = new QPushButton(QStringLiteral("menu"));
            menu->setObjectName(QStringLiteral("TitlebarMenu"));
            return menu;
        };
        return made;
    }

    std::unique_ptr<RootView> makeRoot(const ShellServices &made)
    {
        auto root = std::make_unique<RootView>(BrowserState::shared(), DirectoryWatcher::shared(),
                                               settings(), made);
        // Sized before it is shown; the widths and heights expected below follow from these 720 x
        // 460.
        root->resize(720, 460);
        return root;
    }

    static QString browserOf(const QWidget *widget)
    {
        // A missing widget and one without the mark both give an empty string, so a failed check
        // prints a kind instead of crashing.
        return widget ? widget->property("browser").toString() : QString();
    }

    AppSettings &settings() { return AppSettings::shared(); }

    platform::ManualClock m_clock;
    int m_made{ 0 };
};

} // namespace

TEST_F(RootViewTest, PopoverModeHasItsOwnTitleRowAndPanelModeAStrip)
{
    settings().setPopoverMode(true);
    auto root = makeRoot(services());
    root->show();
    ASSERT_TRUE(root->titleRow());
    EXPECT_FALSE(root->strip());
    EXPECT_EQ(root->titleRow()->geometry(), QRect(0, 0, 720, RootView::kTitleRowHeight));
    EXPECT_TRUE(root->titleRow()->findChild<QLabel *>("RootViewTitle"));
    EXPECT_EQ(root->titleRow()->findChild<QLabel *>("RootViewTitle")->text(), "Quaddle");
    EXPECT_EQ(QFontInfo(root->titleRow()->findChild<QLabel *>("RootViewTitle")->font()).pixelSize(),
              RootView::kHeadlineSize);
    EXPECT_TRUE(root->titleRow()->findChild<QPushButton *>("TitlebarMenu"));
    // The browser gets what the title row leaves: the same width and 460 less the row's height.
    EXPECT_EQ(root->content()->geometry(),
              QRect(0, RootView::kTitleRowHeight, 720, 460 - RootView::kTitleRowHeight));

    // Leaving popover mode while shown swaps the row for the strip at once.
    settings().setPopoverMode(false);
    m_clock.runPending();
    EXPECT_FALSE(root->titleRow());
    ASSERT_TRUE(root->strip());
    EXPECT_EQ(root->strip()->geometry(), QRect(0, 0, 720, RootView::kStripHeight));
    EXPECT_EQ(root->content()->geometry().top(), RootView::kStripHeight);
    EXPECT_EQ(browserOf(root->content()), "full") << "the browser stays";
    // Still one browser made in all: the change of mode moves it and does not build it again.
    EXPECT_EQ(m_made, 1);
}

TEST_F(RootViewTest, TheMiniSwitchCrossFadesOnlyInPanelMode)
{
    for (const bool popoverMode : { false, true }) {
        SCOPED_TRACE(popoverMode ? "popover" : "panel");
        settings().setPopoverMode(popoverMode);
        // Back to the full width before the root is made, because the first pass leaves the shared
        // settings in mini mode.
        settings().updateLayoutMode(720);
        auto root = makeRoot(services());
        root->show();
        ASSERT_EQ(browserOf(root->content()), "full");

        settings().updateLayoutMode(500);
        m_clock.runPending();
        EXPECT_EQ(browserOf(root->content()), "mini") << "the new one comes in at once";
        // Lists the browsers among the direct children. During a fade there are two; they are
        // sorted because the order of the children is also their stacking order.
        const auto browsers = [&] {
            QStringList shown;
            for (QWidget *child : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!browserOf(child).isEmpty())
                    shown << browserOf(child);
            }
            shown.sort();
            return shown;
        };
        if (popoverMode) {
            EXPECT_FALSE(root->isCrossFading());
            EXPECT_EQ(browsers(), QStringList{ "mini" });
            EXPECT_FALSE(root->content()->graphicsEffect());
        } else {
            EXPECT_TRUE(root->isCrossFading());
            EXPECT_EQ(browsers(), (QStringList{ "full", "mini" }));
            // Halfway through, the opacity only has to lie near the middle, which leaves room for
            // a curve that is not a straight line.
            m_clock.advance(RootView::kCrossFadeDuration / 2);
            auto *effect
                    = qobject_cast<QGraphicsOpacityEffect *>(root->content()->graphicsEffect());
            ASSERT_TRUE(effect);
            EXPECT_GT(effect->opacity(), 0.3);
            EXPECT_LT(effect->opacity(), 0.7);
            m_clock.advance(RootView::kCrossFadeDuration / 2);
            EXPECT_FALSE(root->isCrossFading());
            EXPECT_EQ(browsers(), QStringList{ "mini" });
            // The effect must be taken off at the end, or the browser would go on being drawn
            // through it.
            EXPECT_FALSE(root->content()->graphicsEffect()) << "drawn directly once whole";
        }

        // Back and forth within one fade leaves one browser, the last asked.
        settings().updateLayoutMode(800);
        m_clock.runPending();
        settings().updateLayoutMode(400);
        m_clock.runPending();
        m_clock.advance(1s);
        EXPECT_EQ(browsers(), QStringList{ "mini" });
    }
}

TEST_F(RootViewTest, AToastLiesOverTheWholeHostTitleRowIncluded)
{
    settings().setPopoverMode(true);
    settings().updateLayoutMode(400);
    auto root = makeRoot(services());
    root->show();
    ASSERT_EQ(browserOf(root->content()), "mini");
    ToastCenter::shared().show(QStringLiteral("Moved 1 item"), QStringLiteral("checkmark"));
    m_clock.runPending();
    ToastOverlay *overlay = root->toastOverlay();
    EXPECT_EQ(overlay->geometry(), root->rect());
    // Qt draws siblings in the order of this list, so the last child is the one on top.
    EXPECT_EQ(root->children().last(), overlay) << "above the title row and the browser";
    EXPECT_TRUE(overlay->card().isVisible());

    // Still on top after the browser was swapped under it.
    settings().updateLayoutMode(800);
    m_clock.runPending();
    // A new browser joins the list of children at its end, so the overlay has to be raised again
    // after each swap.
    EXPECT_EQ(root->children().last(), overlay);
}

TEST_F(RootViewTest, QuickLookFollowsTheSelectionFromTheFirstShowing)
{
    auto root = makeRoot(services());
    // Making a root binds nothing; the first showing does. The check needs a coordinator that no
    // host from an earlier test has bound.
    EXPECT_EQ(QuickLookCoordinator::shared().boundState(), nullptr);
    root->show();
    EXPECT_EQ(QuickLookCoordinator::shared().boundState(), &BrowserState::shared());
    // A second host, and showing again, bind nothing more.
    auto other = makeRoot(services());
    other->show();
    root->hide();
    root->show();
    EXPECT_EQ(QuickLookCoordinator::shared().boundState(), &BrowserState::shared());
}

TEST_F(RootViewTest, AHiddenHostNeitherSwapsNorListsAndCatchesUpWhenShown)
{
    TestDir dir;
    dir.makeFile(QStringLiteral("a/one.txt"));
    dir.makeFile(QStringLiteral("b/two.txt"));
    ShellServices made = services();
    // A real file list takes the place of the marked widget here, so that folder listings can be
    // counted. The mini browser keeps its mark.
    made.makeFullBrowser = [](BrowserState &state, DirectoryWatcher &watcher) -> QWidget * {
        return new FileListView(state, watcher);
    };
    BrowserState &state = BrowserState::shared();
    state.setViewMode(ViewMode::list);
    state.navigate(dir.url(QStringLiteral("a/")));
    settings().updateLayoutMode(720);
    auto shown = makeRoot(made);
    auto hidden = makeRoot(made);
    shown->show();
    m_clock.runPending();
    // The content is there from the start, even in a host that has not been shown.
    auto *hiddenList = qobject_cast<FileListView *>(hidden->content());
    ASSERT_TRUE(hiddenList);
    const int hiddenEvaluations = hidden->evaluationCount();

    // The count covers all listings in the process, so only differences between two readings say
    // anything.
    const quint64 before = FolderListing::totalListings();
    state.navigate(dir.url(QStringLiteral("b/")));
    m_clock.runPending();
    DirectoryWatcher::shared().watch(dir.url(QStringLiteral("b/")));
    dir.makeFile(QStringLiteral("b/three.txt"));
    postFolderDidChange(dir.url(QStringLiteral("b/")));
    m_clock.runPending();
    // One listing for going to b and one for the change in it. If the hidden host listed as well,
    // there would be more.
    EXPECT_EQ(FolderListing::totalListings() - before, 2u) << "the shown host lists, twice";

    settings().updateLayoutMode(400);
    m_clock.runPending();
    EXPECT_EQ(hidden->evaluationCount(), hiddenEvaluations);
    EXPECT_EQ(hidden->content(), hiddenList) << "the hidden host swapped nothing";
    EXPECT_EQ(browserOf(shown->content()), "mini");

    // Goes back to full before the hidden host is shown. Its old list is then the right browser
    // again, and nothing needs swapping.
    settings().updateLayoutMode(800);
    m_clock.runPending();
    // Read after the pending work has run, so that a listing by the shown host's new browser is
    // not counted with the hidden one's.
    const quint64 whileHidden = FolderListing::totalListings();
    hidden->show();
    m_clock.runPending();
    EXPECT_EQ(hidden->content(), hiddenList) << "already the browser the settings want";
    EXPECT_EQ(FolderListing::totalListings() - whileHidden, 1u) << "one listing when shown";
    // One listing makes up for both changes missed: two.txt and three.txt are there, and one.txt
    // of folder a is not.
    EXPECT_EQ(hiddenList->itemCount(), 2);
}
