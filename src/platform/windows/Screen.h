#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

class QScreen;
class QWidget;

namespace platform {

/// The screens as window placement needs them. Geometry is in Qt's global
/// coordinates (points, y growing downwards) unless a function says y-up:
/// placement rules written for a y-up desktop (origin at the bottom left of
/// the primary screen) convert here and nowhere else.
class Screen
{
public:
    /// Device pixels per point of the main screen (the primary one); 2.0
    /// when there is no screen at all.
    static qreal mainBackingScaleFactor();
    /// The same for the screen a widget is on, the main screen's when it is
    /// on none.
    static qreal backingScaleFactor(const QWidget *widget);

    /// The screen's area that windows may take: its geometry less panels and
    /// docks.
    static QRect visibleFrame(const QScreen *screen);
    /// The screen whose geometry holds the point, or none.
    static QScreen *screenAt(const QPoint &globalPoint);

    /// A y-up rectangle or point in Qt's coordinates and back.
    static QRectF fromYUp(const QRectF &rect);
    static QRectF toYUp(const QRectF &rect);
    static QPointF fromYUp(const QPointF &point);
    static QPointF toYUp(const QPointF &point);
    /// The same against a given bottom edge of the primary screen (its top
    /// plus its height), for tests and for callers that already know it.
    static QRectF flipped(const QRectF &rect, qreal primaryBottom);
    static QPointF flipped(const QPointF &point, qreal primaryBottom);
};

} // namespace platform
