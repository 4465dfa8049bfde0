/*
 * Computes panel origins from plain rectangles, so only displays() touches the real screens. Both
 * placement methods choose a visible frame through visibleFrameAt(), propose an origin and pass it
 * to clamped(), which has the last word.
 */
#include "PanelPlacement.h"

#include "windows/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using platform::Screen;

QList<PanelPlacement::Display> PanelPlacement::displays()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        // Moving the primary screen to the front matters because visibleFrameAt() falls back to
        // the first entry.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    QList<Display> displays;
    for (const QScreen *screen : screens)
        displays.append({ Screen::toYUp(QRectF(screen->geometry())),
                          Screen::toYUp(QRectF(Screen::visibleFrame(screen))) });
    return displays;
}

QRectF PanelPlacement::visibleFrameAt(const std::optional<QPointF> &point,
                                      const QList<Display> &displays)
{
    if (point) {
        for (const Display &display : displays) {
            if (display.frame.contains(*point))
                return display.visibleFrame;
        }
    }
    return displays.isEmpty() ? kFallbackVisibleFrame : displays.first().visibleFrame;
}

QPointF PanelPlacement::clamped(const QPointF &candidate, const QSizeF &size, const QRectF &visible)
{
    // In a visible frame from 0 to 1440, a panel 400 wide proposed at x = -50 goes to 8, and one
    // at 1300 goes to 1032. A panel 1500 wide is first raised to at least 8, then lowered to -68.
    // Swapping the two steps would let the left edge win.
    qreal x = std::max(candidate.x(), visible.left() + kScreenInset);
    x = std::min(x, visible.right() - size.width() - kScreenInset);
    // y-up: the rectangle's top() is its lowest edge, bottom() its highest.
    qreal y = std::max(candidate.y(), visible.top() + kScreenInset);
    y = std::min(y, visible.bottom() - size.height() - kScreenInset);
    return { x, y };
}

QPointF PanelPlacement::originAtCursor(const QSizeF &size, const QPointF &mouse,
                                       const QList<Display> &displays)
{
    const QRectF visible = visibleFrameAt(mouse, displays);
    return clamped({ mouse.x() - size.width() / 2, mouse.y() - size.height() / 2 }, size, visible);
}

QPointF PanelPlacement::originUnderIcon(const QSizeF &size, const std::optional<QRectF> &icon,
                                        const QList<Display> &displays)
{
    const QRectF visible
            = visibleFrameAt(icon ? std::optional(icon->center()) : std::nullopt, displays);
    // y-up: the icon's top() is its bottom edge.
    if (icon && visible.top() + kIconClearance < icon->top()) {
        // An icon whose top() is 876 puts a panel 500 high at y = 876 - 500 - 6 = 370.
        return clamped(
                { icon->center().x() - size.width() / 2, icon->top() - size.height() - kIconGap },
                size, visible);
    }
    // A 400 by 500 panel in the fallback frame lands at (1028, 388), which clamping leaves alone
    // because the corner inset exceeds the screen inset.
    return clamped({ visible.right() - size.width() - kCornerInset,
                     visible.bottom() - size.height() - kCornerInset },
                   size, visible);
}
