/*
 * Checks how rectangles and points turn from y-up coordinates to y-down ones and back, then how a
 * screen, its visible frame and its scale factor are looked up.
 */
#include "windows/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using platform::Screen;

TEST(Screen, TurnsYUpGeometryOverThePrimaryScreensBottomAndBack)
{
    const struct
    {
        QRectF yUp;
        // The y-down position of the line where y-up is zero. A rectangle's new y is bottom - y -
        // height: 900 - 0 - 50 = 850 in the first row.
        qreal bottom;
        QRectF yDown;
    } cases[] = {
        { QRectF(0, 0, 100, 50), 900, QRectF(0, 850, 100, 50) },
        { QRectF(10, 876, 22, 24), 900, QRectF(10, 0, 22, 24) },
        { QRectF(-1920, 300, 640, 480), 1080, QRectF(-1920, 300, 640, 480) },
        { QRectF(5, -100, 10, 10), 600, QRectF(5, 690, 10, 10) },
    };
    for (const auto &row : cases) {
        EXPECT_EQ(Screen::flipped(row.yUp, row.bottom), row.yDown);
        EXPECT_EQ(Screen::flipped(row.yDown, row.bottom), row.yUp) << "the same turn undoes it";
    }
    // A point has no height to subtract, so 900 - 0 stays 900.
    EXPECT_EQ(Screen::flipped(QPointF(3, 0), 900), QPointF(3, 900));

    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRectF menuBar(0, primary.height() - 24, primary.width(), 24);
    // The strip reaches the top of the primary screen, so its y-down y is that screen's top.
    EXPECT_EQ(Screen::fromYUp(menuBar), QRectF(0, primary.top(), primary.width(), 24));
    EXPECT_EQ(Screen::toYUp(Screen::fromYUp(menuBar)), menuBar);
}

TEST(Screen, FindsTheScreenUnderAPointAndItsVisibleFrame)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(Screen::screenAt(primary->geometry().center()), primary);
    EXPECT_EQ(Screen::screenAt(QPoint(-100000, -100000)), nullptr);
    EXPECT_EQ(Screen::visibleFrame(primary), primary->availableGeometry());
    EXPECT_EQ(Screen::visibleFrame(nullptr), QRect());
    EXPECT_EQ(Screen::mainBackingScaleFactor(), primary->devicePixelRatio());
    EXPECT_EQ(Screen::backingScaleFactor(nullptr), primary->devicePixelRatio());
}
