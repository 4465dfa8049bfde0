/*
 * Answers scale, area and lookup questions about screens through Qt, and converts between y-down
 * and y-up coordinates. The conversions all go through flipped(), given the primary screen's
 * bottom edge.
 */
#include "windows/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

constexpr qreal kScaleWithoutScreen = 2.0;

// Top plus height, since QRect::bottom() is one less: 1080 rather than 1079 for a screen 1080 high
// at 0.
qreal primaryBottom()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    return geometry.top() + geometry.height();
}

} // namespace

qreal Screen::mainBackingScaleFactor()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : kScaleWithoutScreen;
}

qreal Screen::backingScaleFactor(const QWidget *widget)
{
    if (widget) {
        if (const QScreen *screen = widget->screen())
            return screen->devicePixelRatio();
    }
    return mainBackingScaleFactor();
}

QRect Screen::visibleFrame(const QScreen *screen)
{
    return screen ? screen->availableGeometry() : QRect();
}

QScreen *Screen::screenAt(const QPoint &globalPoint)
{
    return QGuiApplication::screenAt(globalPoint);
}

// The height is subtracted because the origin moves to the opposite corner: y 100 with height 200
// against 1080 gives 780, and flipping again gives 100, so one formula serves both directions.
QRectF Screen::flipped(const QRectF &rect, qreal bottom)
{
    return QRectF(rect.x(), bottom - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF Screen::flipped(const QPointF &point, qreal bottom)
{
    return QPointF(point.x(), bottom - point.y());
}

QRectF Screen::fromYUp(const QRectF &rect)
{
    return flipped(rect, primaryBottom());
}

QRectF Screen::toYUp(const QRectF &rect)
{
    return flipped(rect, primaryBottom());
}

QPointF Screen::fromYUp(const QPointF &point)
{
    return flipped(point, primaryBottom());
}

QPointF Screen::toYUp(const QPointF &point)
{
    return flipped(point, primaryBottom());
}

} // namespace platform
