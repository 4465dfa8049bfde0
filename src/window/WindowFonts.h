#pragma once

#include <QFont>

#include <algorithm>
#include <cmath>

/// The fonts the browser window is drawn in: the system font at the sizes
/// the design gives in points. A point is a device-independent pixel here,
/// as for every other length, so the size is set in pixels, as the listings
/// set theirs; a point size would grow the text by the screen's 96/72 and
/// overflow the frames that were measured for it.
class WindowFonts
{
public:
    WindowFonts() = delete;

    static QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal)
    {
        font.setPixelSize(std::max(1, int(std::lround(points))));
        font.setWeight(weight);
        return font;
    }
};
