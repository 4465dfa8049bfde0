/*
 * Checks where a popover appears beside its anchor and what closes it. The fixture builds a window
 * with a button and hands out popovers with content of a fixed size, so that expected positions
 * can be worked out from the anchor's rectangle on the screen. Each test shows the window first,
 * then the popover, and waits for exposure before reading geometry or sending input. Signal spies
 * count the showings and closings.
 */
#include "windows/Popover.h"

#include "windows/BrowserWindowTest.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::Popover;

namespace {

/// A window with a small button to anchor to, placed where the case says.
class PopoverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        button = new QPushButton(QStringLiteral("i"), &window);
        button->setGeometry(100, 80, 20, 20);
    }

    void showWindowAt(const QPoint &position)
    {
        window.move(position);
        window.show();
        // A failing ASSERT in a helper leaves just the helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The fixture keeps ownership, so the returned pointer is valid until the test ends. The
    // content's fixed 240 by 180 is what the size checks count on.
    Popover *makePopover(Popover::Behavior behavior = Popover::Behavior::transient)
    {
        auto *popover = new Popover(behavior);
        popovers.emplace_back(popover);
        auto *content = new QLabel(QStringLiteral("Facts"));
        content->setFixedSize(240, 180);
        popover->setContentWidget(content);
        return popover;
    }

    QWidget window;
    QPushButton *button{ nullptr };
    // Declared last and so destroyed first, while the window and the button they were anchored to
    // still exist.
    std::vector<std::unique_ptr<Popover>> popovers;
};

TEST_F(PopoverTest, HangsBesideItsAnchorWithTheArrowAtIt)
{
    showWindowAt(QPoint(50, 100));
    Popover *popover = makePopover();
    QSignalSpy shown(popover, &Popover::didShow);
    popover->showRelativeTo(button->rect(), button, Popover::Edge::right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(shown.count(), 1);

    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(popover->shownEdge(), Popover::Edge::right);
    // QRect::right() is the last column inside the rectangle, so the popover starts in the very
    // next one.
    EXPECT_EQ(popover->geometry().left(), anchor.right() + 1);
    // The arrow lies on the side facing the anchor. It adds to the width alone, and on the right
    // edge it pushes the content over by its length.
    EXPECT_EQ(popover->size(), QSize(240 + Popover::kArrowLength, 180));
    EXPECT_EQ(popover->mapToGlobal(popover->arrowTip()).y(), anchor.center().y());
    EXPECT_EQ(popover->contentWidget()->geometry(), QRect(Popover::kArrowLength, 0, 240, 180));
    // The browser window test goes by the class name, so renaming the class without this word
    // would make the popover fail it.
    EXPECT_TRUE(QString::fromUtf8(popover->metaObject()->className())
                        .contains(QLatin1String("Popover")));
    EXPECT_TRUE(platform::BrowserWindowTest::passes(popover));
}

TEST_F(PopoverTest, ShowsOnTheOtherSideWhenTheScreenEndsAndSlidesToStayOnIt)
{
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The button spans 100 to 120 in the window, which leaves about 30 pixels of screen to its
    // right. A popover more than 240 wide cannot fit there and has to go to the left.
    showWindowAt(QPoint(visible.right() - 150, visible.top()));
    Popover *popover = makePopover();
    popover->showRelativeTo(button->rect(), button, Popover::Edge::right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));

    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(popover->shownEdge(), Popover::Edge::left);
    EXPECT_EQ(popover->geometry().right(), anchor.left() - 1);
    // The button's centre is about 90 below the top, and half the popover's height is 90 too, so
    // centring would put it right at the screen's edge; the margin decides instead.
    EXPECT_EQ(popover->geometry().top(), visible.top() + Popover::kScreenMargin)
            << "centred on the anchor it would leave the screen at the top";
    EXPECT_TRUE(visible.contains(popover->geometry()));
}

TEST_F(PopoverTest, ATransientPopoverClosesAtAClickOutsideOrEscape)
{
    showWindowAt(QPoint(50, 100));
    Popover *popover = makePopover();
    QSignalSpy closed(popover, &Popover::didClose);
    QSignalSpy clicked(button, &QPushButton::clicked);

    popover->showRelativeTo(button->rect(), button, Popover::Edge::right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::mouseClick(popover->contentWidget(), Qt::LeftButton);
    EXPECT_TRUE(popover->isShown()) << "a click inside keeps it";
    // Sent to the window and not to the button widget, so that the click takes the usual route and
    // would reach the button if the popover did not take it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isShown(); }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(clicked.count(), 0) << "the closing click goes no further";

    // The same popover can be shown again after closing, and the count of closings goes on from 1
    // to 2.
    popover->showRelativeTo(button->rect(), button, Popover::Edge::right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isShown(); }));
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(PopoverTest, AnApplicationDefinedPopoverStaysUntilItsOwnerClosesIt)
{
    showWindowAt(QPoint(50, 100));
    Popover *popover = makePopover(Popover::Behavior::applicationDefined);
    QSignalSpy closed(popover, &Popover::didClose);
    // Without a view the rectangle has to be in screen coordinates already.
    popover->showRelativeTo(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()),
                            Popover::Edge::bottom);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(popover->geometry().top(), button->mapToGlobal(QPoint(0, 0)).y() + button->height());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(popover->isShown());
    popover->performClose();
    // Closing by the owner takes effect before the call returns, so nothing is waited for here.
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
