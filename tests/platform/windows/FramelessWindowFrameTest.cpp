/*
 * Checks how a window without a system frame is moved by its title area and resized by its edges.
 * The first two tests take the pure geometry alone: which edges a point grips, and which rectangle
 * a drag of those edges gives. The fixture then shows a real window and sends it mouse events, so
 * that the same rules are seen through press, move and release.
 */
#include "windows/FramelessWindowFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::FramelessWindowFrame;

namespace {

struct EdgeCase
{
    QPointF point;
    Qt::Edges edges;
};

TEST(FramelessWindowFrame, EdgesAndCornersAreTheGripsOfAWindow)
{
    const QSize size(400, 300);
    // The grip is five pixels deep. In a width of 400, x from 0 to 4 is the left edge and x from
    // 395 to 399 the right one, so 5 already belongs to the inside. Where two strips meet, both
    // edges are returned.
    const EdgeCase cases[]{
        { { 200, 150 }, {} },
        { { 0, 150 }, Qt::LeftEdge },
        { { 4, 150 }, Qt::LeftEdge },
        { { 5, 150 }, {} },
        { { 399, 150 }, Qt::RightEdge },
        { { 395, 150 }, Qt::RightEdge },
        { { 200, 0 }, Qt::TopEdge },
        { { 200, 299 }, Qt::BottomEdge },
        { { 1, 1 }, Qt::LeftEdge | Qt::TopEdge },
        { { 398, 298 }, Qt::RightEdge | Qt::BottomEdge },
        { { 398, 2 }, Qt::RightEdge | Qt::TopEdge },
    };
    for (const EdgeCase &test : cases)
        EXPECT_EQ(FramelessWindowFrame::edgesAt(size, test.point), test.edges)
                << test.point.x() << ", " << test.point.y();
}

TEST(FramelessWindowFrame, AResizeKeepsTheOppositeEdgesAndTheLimits)
{
    const QRect start(100, 100, 400, 300);
    const QSize minimum(280, 200);
    const QSize maximum(600, 500);
    struct Case
    {
        Qt::Edges edges;
        QPoint delta;
        QRect frame;
    };
    // Movement along an axis whose edge is not held is ignored, hence the 999s. When a limit stops
    // the left or top edge, the opposite side stays put: dragging left by 500 would give a width
    // of -100, so 280 is used and the frame starts at 500 - 280 = 220. Likewise the top ends at
    // 400 - 500 = -100.
    const Case cases[]{
        { Qt::RightEdge, { 50, 999 }, QRect(100, 100, 450, 300) },
        { Qt::BottomEdge, { 999, 40 }, QRect(100, 100, 400, 340) },
        { Qt::LeftEdge, { -50, 0 }, QRect(50, 100, 450, 300) },
        { Qt::TopEdge | Qt::LeftEdge, { 30, 20 }, QRect(130, 120, 370, 280) },
        { Qt::RightEdge, { -500, 0 }, QRect(100, 100, 280, 300) },
        { Qt::LeftEdge, { 500, 0 }, QRect(220, 100, 280, 300) },
        { Qt::BottomEdge | Qt::RightEdge, { 900, 900 }, QRect(100, 100, 600, 500) },
        { Qt::TopEdge, { 0, -900 }, QRect(100, -100, 400, 500) },
    };
    for (const Case &test : cases)
        EXPECT_EQ(FramelessWindowFrame::resized(start, test.edges, test.delta, minimum, maximum),
                  test.frame);
}

// A shown window at (100, 100), 400 by 300, with a label and a button in its title area. Adding
// the widgets to the layouts makes them children of m_window, so the plain pointers are valid as
// long as it lives.
class FramelessWindowFrameTest : public testing::Test
{
protected:
    FramelessWindowFrameTest()
    {
        m_window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_title = new QWidget;
        m_title->setFixedHeight(28);
        auto *titleLayout = new QVBoxLayout(m_title);
        m_label = new QLabel(QStringLiteral("Title"));
        m_button = new QPushButton(QStringLiteral("Button"));
        titleLayout->addWidget(m_label);
        titleLayout->addWidget(m_button);
        m_title->setFixedHeight(80);
        layout->addWidget(m_title);
        // Takes up the remaining height, which keeps the title area at the top.
        layout->addStretch(1);
        m_frame = new FramelessWindowFrame(&m_window);
        m_frame->setTitleArea(m_title);
        m_window.setMinimumSize(200, 150);
        m_window.setGeometry(100, 100, 400, 300);
        m_window.show();
        // The window handle that the tests send events to exists once the window has been shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
    QWidget *m_title{ nullptr };
    QLabel *m_label{ nullptr };
    QPushButton *m_button{ nullptr };
    FramelessWindowFrame *m_frame{ nullptr };

    /// Presses at a point of the screen, moves the pointer to another and
    /// lets go there; the pointer stays where it is on the screen as the
    /// window moves under it.
    void drag(QPoint from, QPoint to)
    {
        QWindow *window = m_window.windowHandle();
        // Events take positions within the window, so its place on the screen is subtracted, and
        // read anew for each event. After a move by (30, 12) the release has the same local
        // position as the press.
        QTest::mousePress(window, Qt::LeftButton, {}, from - m_window.geometry().topLeft());
        QTest::mouseMove(window, to - m_window.geometry().topLeft());
        QTest::mouseRelease(window, Qt::LeftButton, {}, to - m_window.geometry().topLeft());
    }
};

TEST_F(FramelessWindowFrameTest, TheTitleAreaMovesTheWindowWhereNoWindowManagerTakesIt)
{
    // A press on a label of the title moves the window as the pointer goes.
    const QPoint start = m_label->mapTo(&m_window, m_label->rect().center()) + QPoint(100, 100);
    drag(start, start + QPoint(30, 12));
    EXPECT_FALSE(m_frame->isDragging());
    EXPECT_EQ(m_window.pos(), QPoint(130, 112));

    // A press on a control of the title is the control's.
    int clicks = 0;
    QObject::connect(m_button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(m_button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_window.pos(), QPoint(130, 112));
}

TEST_F(FramelessWindowFrameTest, AnEdgeResizesTheWindowWithinItsLimits)
{
    // The window covers x 100 to 499 and y 100 to 399, so this point is (398, 298) inside it and
    // grips the right and bottom edges.
    const QPoint corner(498, 398);
    QTest::mousePress(m_window.windowHandle(), Qt::LeftButton, {}, corner - QPoint(100, 100));
    EXPECT_TRUE(m_frame->isDragging());
    // Let go without a move, the press leaves the size alone, and the next drag starts from 400 by
    // 300.
    QTest::mouseRelease(m_window.windowHandle(), Qt::LeftButton, {}, corner - QPoint(100, 100));
    drag(corner, corner + QPoint(40, 20));
    EXPECT_FALSE(m_frame->isDragging());
    EXPECT_EQ(m_window.geometry(), QRect(100, 100, 440, 320));

    // Dragged past the smallest size, it stops there.
    const QPoint left(101, 250);
    drag(left, left + QPoint(400, 0));
    // The right side is at 540 by now. Moving the left edge by 400 would leave a width of 40, so
    // the minimum of 200 holds and the window starts at 540 - 200 = 340.
    EXPECT_EQ(m_window.geometry(), QRect(340, 100, 200, 320));
}

} // namespace
