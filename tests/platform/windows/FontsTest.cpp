/*
 * Checks that Fonts::sized gives a whole pixel size and the asked weight while keeping the family
 * and slant of the font it starts from.
 */
#include "windows/Fonts.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using platform::Fonts;

namespace {

TEST(Fonts, SizesInWholeDeviceIndependentPixelsKeepingTheFamily)
{
    QFont inPoints(QStringLiteral("DejaVu Sans"));
    inPoints.setPointSizeF(10);
    QFont inPixels(QStringLiteral("DejaVu Sans"));
    inPixels.setPixelSize(20);
    inPixels.setItalic(true);

    const struct
    {
        // Halves round up, so 10.5 gives 11 and 10.4 gives 10. Sizes that would round to 0 are
        // raised to 1, because QFont refuses a pixel size of zero.
        qreal points;
        int pixels;
    } cases[] = { { 13, 13 }, { 10.5, 11 }, { 10.4, 10 }, { 0.2, 1 }, { 0, 1 } };
    for (const QFont &from : { inPoints, inPixels }) {
        for (const auto &size : cases) {
            const QFont font = Fonts::sized(from, size.points, QFont::DemiBold);
            EXPECT_EQ(font.pixelSize(), size.pixels) << size.points;
            // No point size is left for the screen's resolution to scale.
            EXPECT_EQ(font.pointSize(), -1) << size.points;
            EXPECT_EQ(QFontInfo(font).pixelSize(), size.pixels) << size.points;
            EXPECT_EQ(font.weight(), QFont::DemiBold);
            EXPECT_EQ(font.family(), from.family());
            EXPECT_EQ(font.italic(), from.italic());
        }
    }
    // Without a weight argument the result is of normal weight.
    EXPECT_EQ(Fonts::sized(inPixels, 12).weight(), QFont::Normal);
}

} // namespace
