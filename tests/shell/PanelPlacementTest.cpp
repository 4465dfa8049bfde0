/*
 * Checks where a 720 x 460 panel is put, either around the mouse or under a tray icon, and how the
 * real screens are turned into the displays used for that. The placement functions take the
 * displays as an argument, so the first two tests run on made-up ones and their results don't
 * depend on the machine. All coordinates are y-up: an origin is the panel's lower left corner, and
 * a frame's top edge is y plus height. The last test compares displays() with the screens Qt
 * reports.
 */
#include "PanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

namespace {

using PlacementDisplay = PanelPlacement::Display;

// y-up: the main display with a 28-point panel along its top, and a second
// display to its right with a 40-point dock along its bottom.
const PlacementDisplay kMain{ { 0, 0, 1600, 1000 }, { 0, 0, 1600, 972 } };
const PlacementDisplay kSecond{ { 1600, 0, 1280, 800 }, { 1600, 40, 1280, 760 } };
// The order matters: the first display is the main one, which is used when a point lies on
// neither.
const QList<PlacementDisplay> kTwoDisplays{ kMain, kSecond };
const QSizeF kPanel{ 720, 460 };

// Compares each coordinate by itself, so a failure tells whether x or y is off. The SCOPED_TRACE
// of the calling loop names the case.
void expectPoint(const QPointF &actual, const QPointF &expected)
{
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
}

} // namespace

// The panel is centred on the mouse, then held within the visible frame less 8 points. For (800,
// 500) that is 800 - 360 = 440 and 500 - 230 = 270; at x = 1590 the limit 1600 - 720 - 8 = 872
// applies. A panel too big for the frame keeps its right and top edges inside, so 1700 wide gives
// 1600 - 1700 - 8 = -108. The display is picked by its full frame, which is why a mouse on the
// dock still counts as on the second one.
TEST(PanelPlacement, AtTheCursorTheFrameIsCentredAndKeptEightPointsInsideItsScreen)
{
    const struct
    {
        const char *name;
        QPointF mouse;
        QSizeF size;
        QList<PlacementDisplay> displays;
        QPointF origin;
    } cases[] = {
        { "the middle of the main screen", { 800, 500 }, kPanel, kTwoDisplays, { 440, 270 } },
        { "near the left edge", { 100, 500 }, kPanel, kTwoDisplays, { 8, 270 } },
        { "near the right edge", { 1590, 500 }, kPanel, kTwoDisplays, { 872, 270 } },
        { "near the bottom edge", { 800, 10 }, kPanel, kTwoDisplays, { 440, 8 } },
        { "under the top panel", { 800, 990 }, kPanel, kTwoDisplays, { 440, 504 } },
        { "on the second display, within its visible frame",
          { 2000, 400 },
          kPanel,
          kTwoDisplays,
          { 1640, 170 } },
        { "on the second display's dock", { 2000, 20 }, kPanel, kTwoDisplays, { 1640, 48 } },
        { "between the displays, in neither: the main screen's frame",
          { 2000, 900 },
          kPanel,
          kTwoDisplays,
          { 872, 504 } },
        { "wider than the visible frame: the right edge 8 points in",
          { 800, 500 },
          { 1700, 460 },
          kTwoDisplays,
          { -108, 270 } },
        { "taller than the visible frame: the top edge 8 points down",
          { 800, 500 },
          { 720, 1000 },
          kTwoDisplays,
          { 440, -36 } },
        { "no screen at all: 1440 x 900 from the origin", { 100, 100 }, kPanel, {}, { 8, 8 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(PanelPlacement::originAtCursor(c.size, c.mouse, c.displays), c.origin);
    }
}

TEST(PanelPlacement, UnderTheIconWhenItIsHighEnoughElseInTheTopRightCorner)
{
    // Its visible frame reaches the very top, so the 6-point gap shows without the top limit
    // cutting in: 975 - 6 - 460 = 509, below 1000 - 460 - 8 = 532. With kMain the limit is 972 -
    // 460 - 8 = 504 and wins.
    const PlacementDisplay fullHeight{ { 0, 0, 1600, 1000 }, { 0, 0, 1600, 1000 } };
    const struct
    {
        const char *name;
        // The icon's lower edge decides: 201 places the panel under it, 200 sends it to the
        // corner, at 1600 - 720 - 12 = 868 and 972 - 460 - 12 = 500.
        std::optional<QRectF> icon;
        QList<PlacementDisplay> displays;
        QPointF origin;
    } cases[] = {
        { "an icon on a top panel: centred 6 points under it",
          QRectF(800, 975, 22, 22),
          { fullHeight },
          { 451, 509 } },
        { "the same icon above a visible frame that ends lower: kept 8 points under its top",
          QRectF(800, 975, 22, 22),
          kTwoDisplays,
          { 451, 504 } },
        { "an icon at the right end: the right edge 8 points in",
          QRectF(1570, 975, 22, 22),
          { fullHeight },
          { 872, 509 } },
        { "an icon just over 200 points up: under it, raised to the bottom inset",
          QRectF(800, 201, 22, 22),
          kTwoDisplays,
          { 451, 8 } },
        { "an icon exactly 200 points up: the corner",
          QRectF(800, 200, 22, 22),
          kTwoDisplays,
          { 868, 500 } },
        { "an icon in a bottom tray: the corner, 12 points in from the right and the top",
          QRectF(800, 10, 22, 22),
          kTwoDisplays,
          { 868, 500 } },
        { "no icon: the main screen's corner", std::nullopt, kTwoDisplays, { 868, 500 } },
        { "an icon on the second display: that display's visible frame",
          QRectF(2000, 780, 22, 22),
          kTwoDisplays,
          { 1651, 314 } },
        { "an icon in a bottom tray of the second display: its corner",
          QRectF(2000, 45, 22, 22),
          kTwoDisplays,
          { 2148, 328 } },
        { "no screen and no icon: the corner of 1440 x 900", std::nullopt, {}, { 708, 428 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(PanelPlacement::originUnderIcon(kPanel, c.icon, c.displays), c.origin);
    }
}

TEST(PanelPlacement, TheDisplaysAreTheScreensYUpWithThePrimaryFirst)
{
    const QList<PlacementDisplay> displays = PanelPlacement::displays();
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    const QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect geometry = primary->geometry();
    const QRect available = primary->availableGeometry();
    // The primary screen's bottom edge is the zero line of the y-up system, so its frame starts at
    // y = 0 whatever its y-down position.
    EXPECT_EQ(displays.first().frame, QRectF(geometry.x(), 0, geometry.width(), geometry.height()));
    // The available area's top edge, y-down, is its highest edge y-up.
    EXPECT_DOUBLE_EQ(displays.first().visibleFrame.bottom(),
                     geometry.top() + geometry.height() - available.top());
}
