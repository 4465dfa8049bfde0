#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

/// Where the floating panel goes: centred on the mouse cursor, or hung under
/// the status item. The rules are written for y-up screen coordinates (the
/// origin at the bottom left of the main screen, a frame's origin its bottom
/// left corner); displays() converts the screens once, through the Screen
/// helper, and the callers convert the origin back.
class PanelPlacement
{
public:
    /// Kept free between the panel and the edges of the visible frame.
    static constexpr qreal kScreenInset = 8;
    /// Between the icon's bottom edge and the panel's top edge.
    static constexpr qreal kIconGap = 6;
    /// From the visible frame's top right corner, when the panel cannot
    /// hang under the icon.
    static constexpr qreal kCornerInset = 12;
    /// How far above the visible frame's bottom the icon must be for the
    /// panel to hang under it.
    static constexpr qreal kIconClearance = 200;
    /// The visible frame assumed when there is no screen at all.
    static constexpr QRectF kFallbackVisibleFrame{ 0, 0, 1440, 900 };

    /// One screen, y-up: its whole frame and the part windows may take.
    struct Display
    {
        QRectF frame;
        QRectF visibleFrame;
    };

    /// The screens now, the main (primary) one first, y-up.
    static QList<Display> displays();

    /// The origin that centres a frame of the size on the mouse location,
    /// kept inside the visible frame of the screen under the mouse (the main
    /// screen's when it is under none).
    static QPointF originAtCursor(const QSizeF &size, const QPointF &mouse,
                                  const QList<Display> &displays);

    /// The origin that hangs a frame of the size 6 points under the icon's
    /// rectangle, centred on it, when the icon is more than 200 points above
    /// the bottom of its screen's visible frame; otherwise (or without an
    /// icon) the top right corner of that visible frame, 12 points in. Kept
    /// inside the visible frame either way.
    static QPointF originUnderIcon(const QSizeF &size, const std::optional<QRectF> &icon,
                                   const QList<Display> &displays);

    /// The candidate raised to 8 points inside the visible frame's left and
    /// bottom edges, then lowered to 8 points inside its right and top edges:
    /// for a frame too large to fit, the right and top edges win.
    static QPointF clamped(const QPointF &candidate, const QSizeF &size, const QRectF &visible);

private:
    /// The visible frame of the first display whose frame holds the point,
    /// else the main display's, else the fallback.
    static QRectF visibleFrameAt(const std::optional<QPointF> &point,
                                 const QList<Display> &displays);
};
