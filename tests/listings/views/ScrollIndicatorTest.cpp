/*
 * Checks the scroll knob laid over a file listing: two files leave it hidden, 400 files show it,
 * scrolling moves it and dragging it scrolls the rows. Each test creates its files first, then
 * hosts a list view on the fixture's state and finds the indicator among the view's children.
 * Pending work on the fixture's clock is run after a scroll, before results are read.
 */
#include "views/ScrollIndicator.h"
#include "HugeFolder.h"
#include "ListingFixture.h"
#include "views/FileListView.h"

#include <QScrollBar>

namespace {

class ScrollIndicatorTest : public ListingFixture
{
protected:
    // Searches the view's children at any depth and gives null when there is none, so each test
    // asserts the pointer before using it.
    ScrollIndicator *indicatorOf(FileListView *list) const
    {
        return list->findChild<ScrollIndicator *>();
    }
};

TEST_F(ScrollIndicatorTest, ShowsOnlyWhenThereIsSomethingToScroll)
{
    make({ "a.txt", "b.txt" });
    auto *list = host(new FileListView(m_state, m_watcher));
    ScrollIndicator *indicator = indicatorOf(list);
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_TRUE(indicator->knobRect().isEmpty());
}

TEST_F(ScrollIndicatorTest, TheKnobFollowsTheScrollAlongTheTrailingEdge)
{
    makeNumberedFiles(m_dir.path(), 400);
    auto *list = host(new FileListView(m_state, m_watcher));
    ScrollIndicator *indicator = indicatorOf(list);
    ASSERT_TRUE(indicator);
    ASSERT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->geometry().right(), list->width() - 1) << "over the content's edge";

    const QRect top = indicator->knobRect();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top.width(), ScrollIndicator::kKnobWidth);
    // QRect::right() is left + width - 1, so this leaves exactly kInset free columns beside the
    // knob.
    EXPECT_EQ(top.right(), indicator->width() - 1 - ScrollIndicator::kInset);
    EXPECT_LT(top.top(), indicator->height() / 4);

    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_clock.runPending();
    const QRect bottom = indicator->knobRect();
    EXPECT_EQ(bottom.size(), top.size());
    EXPECT_GT(bottom.top(), indicator->height() / 2);
    EXPECT_GE(indicator->height() - 1 - bottom.bottom(), ScrollIndicator::kInset);
}

TEST_F(ScrollIndicatorTest, DraggingTheKnobScrollsTheListing)
{
    makeNumberedFiles(m_dir.path(), 400);
    auto *list = host(new FileListView(m_state, m_watcher));
    ScrollIndicator *indicator = indicatorOf(list);
    ASSERT_TRUE(indicator && indicator->isVisible());
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // The drag has to start on the knob. It covers a third of the indicator's height, hence the
    // loose bounds below: past a fifth of the range, but short of its end.
    const QPoint grip = indicator->knobRect().center();
    QTest::mousePress(indicator, Qt::LeftButton, {}, grip);
    QTest::mouseMove(indicator, grip + QPoint(0, indicator->height() / 3));
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, grip + QPoint(0, indicator->height() / 3));
    m_clock.runPending();
    EXPECT_GT(bar->value(), bar->maximum() / 5);
    EXPECT_LT(bar->value(), bar->maximum());
    ASSERT_TRUE(list->visibleRange());
    EXPECT_GT(list->visibleRange()->first, 0) << "the rows moved with it";
}

} // namespace
