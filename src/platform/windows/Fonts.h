#pragma once

#include <QFont>

#include <algorithm>
#include <cmath>

namespace platform {

/// The system font at the sizes the design gives in points. A point is a
/// device-independent pixel here, as for every other length, so the size is
/// set in pixels; a point size would grow the text by the screen's 96/72 and
/// overflow the frames that were measured for it.
class Fonts
{
public:
    Fonts() = delete;

    /// The font at `points` (rounded to whole pixels, at least one) and
    /// the weight.
    static QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal)
    {
        font.setPixelSize(std::max(1, int(std::lround(points))));
        font.setWeight(weight);
        return font;
    }
};

} // namespace platform
