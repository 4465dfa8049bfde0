/*
 * Places a frameless window beside an anchor rectangle and draws its body and arrow as one shape.
 * Showing goes through showRelativeTo, which picks a side, stores it in m_edge with the anchor in
 * m_anchor, sets the geometry and lays out the content. The body rectangle, the arrow tip and the
 * painting are later derived from those fields, so they must be set before layout. Changing the
 * content size of a visible popover runs the same path again with the stored anchor and side.
 */
#include "windows/Popover.h"

#include "windows/Screen.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace platform {

namespace {

Popover::Edge opposite(Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::left:
        return Popover::Edge::right;
    case Popover::Edge::right:
        return Popover::Edge::left;
    case Popover::Edge::top:
        return Popover::Edge::bottom;
    case Popover::Edge::bottom:
        return Popover::Edge::top;
    }
    return edge;
}

bool isHorizontal(Popover::Edge edge)
{
    return edge == Popover::Edge::left || edge == Popover::Edge::right;
}

} // namespace

// Qt::Popup leaves it to Qt to close the window at an outside click or Escape; a Qt::Tool window
// stays until something hides it.
Popover::Popover(Behavior behavior, QWidget *parent)
    : QWidget(parent, (behavior == Behavior::transient ? Qt::Popup : Qt::Tool)
                              | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_behavior(behavior)
{
    // paintEvent fills only the rounded body and the arrow, so the rest of the window's rectangle
    // has to be transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    // The click outside that closes a transient popover is not handed on:
    // a second click on the button that opened it closes it and no more.
    setAttribute(Qt::WA_NoMouseReplay);
}

Popover::~Popover() = default;

void Popover::setContentWidget(QWidget *content)
{
    if (m_content == content)
        return;
    // The old content is owned here and destroyed. m_content is a QPointer, so content already
    // deleted elsewhere reads as null and the delete does nothing.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        content->show();
    }
    // This fits the content to the present window; the window takes the new content's size at the
    // next showRelativeTo.
    layoutContent();
}

QSize Popover::contentSize() const
{
    // A default QSize is -1 by -1 and invalid, which is how an unset size falls through to the
    // hint; 0 by 0 is valid and counts as set.
    if (m_contentSize.isValid())
        return m_contentSize;
    return m_content ? m_content->sizeHint().expandedTo(m_content->minimumSizeHint()) : QSize(0, 0);
}

void Popover::setContentSize(const QSize &size)
{
    m_contentSize = size;
    // The side last used is passed, not the one first preferred, so a flipped popover stays
    // flipped while it has room there.
    if (isVisible())
        showRelativeTo(m_anchor, m_edge);
}

void Popover::showRelativeTo(const QRect &rect, QWidget *anchor, Edge preferredEdge)
{
    // An invalid rectangle stands for the whole anchor widget; without an anchor widget the
    // rectangle is taken as global already.
    const QRect local = rect.isValid() || !anchor ? rect : anchor->rect();
    const QRect global = anchor ? QRect(anchor->mapToGlobal(local.topLeft()), local.size()) : local;
    showRelativeTo(global, preferredEdge);
}

void Popover::showRelativeTo(const QRect &globalRect, Edge preferredEdge)
{
    m_anchor = globalRect;
    const QScreen *screen = Screen::screenAt(globalRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect visible = Screen::visibleFrame(screen);

    Edge edge = preferredEdge;
    QRect frame = frameFor(globalRect, edge, visible);
    // The opposite side is taken only if it fits; when neither does, the preferred side is kept.
    if (!fits(frame, visible)) {
        const QRect other = frameFor(globalRect, opposite(edge), visible);
        if (fits(other, visible)) {
            edge = opposite(edge);
            frame = other;
        }
    }
    // bodyRect reads m_edge and the window's size, so both are set before layoutContent.
    m_edge = edge;
    setGeometry(frame);
    layoutContent();
    if (!isVisible())
        show();
    // The arrow can move while the window keeps its size, so a repaint is asked for explicitly.
    update();
}

QRect Popover::frameFor(const QRect &anchor, Edge edge, const QRect &visible) const
{
    const QSize body = contentSize();
    QSize size = body;
    if (isHorizontal(edge))
        size.rwidth() += kArrowLength;
    else
        size.rheight() += kArrowLength;

    // QRect::right() and bottom() are the last pixel inside, hence the + 1: an anchor at x 100, 20
    // wide, has right() 119 and the popover starts at 120. On the left or top, subtracting the
    // full size makes it end one pixel before the anchor.
    QPoint origin;
    switch (edge) {
    case Edge::right:
        origin = QPoint(anchor.right() + 1, anchor.center().y() - size.height() / 2);
        break;
    case Edge::left:
        origin = QPoint(anchor.left() - size.width(), anchor.center().y() - size.height() / 2);
        break;
    case Edge::bottom:
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1);
        break;
    case Edge::top:
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.top() - size.height());
        break;
    }
    // Along the anchored side the popover slides to stay on the screen; the
    // arrow keeps pointing at the anchor.
    if (visible.isValid()) {
        // With a visible height of 1080 from 0 and a popover 200 high, y is held between 4 and
        // 1079 - 4 - 200 + 1 = 876, leaving 4 rows free below. The outer max lets the top or left
        // margin win when the popover is larger than the screen.
        if (isHorizontal(edge)) {
            const int top = visible.top() + kScreenMargin;
            const int bottom = visible.bottom() - kScreenMargin - size.height() + 1;
            origin.setY(std::max(top, std::min(origin.y(), bottom)));
        } else {
            const int left = visible.left() + kScreenMargin;
            const int right = visible.right() - kScreenMargin - size.width() + 1;
            origin.setX(std::max(left, std::min(origin.x(), right)));
        }
    }
    return QRect(origin, size);
}

// An invalid visible frame, as without a screen, sets no limit. The margin is not part of this
// test.
bool Popover::fits(const QRect &frame, const QRect &visible)
{
    return !visible.isValid() || visible.contains(frame);
}

// The arrow lies on the side facing the anchor, opposite to m_edge's name: a popover on the right
// keeps its first 8 columns for it.
QRect Popover::bodyRect() const
{
    QRect body = rect();
    switch (m_edge) {
    case Edge::right:
        body.setLeft(kArrowLength);
        break;
    case Edge::left:
        body.setRight(body.right() - kArrowLength);
        break;
    case Edge::bottom:
        body.setTop(kArrowLength);
        break;
    case Edge::top:
        body.setBottom(body.bottom() - kArrowLength);
        break;
    }
    return body;
}

// The tip follows the anchor's centre but keeps clear of the rounded corners. The margin is 10 +
// 18 / 2 = 19, so at a height of 100 it stays between 19 and 81; the inner max keeps the clamp's
// bounds in order for a very small popover.
QPoint Popover::arrowTip() const
{
    const QPoint anchorCentre = mapFromGlobal(m_anchor.center());
    const int margin = int(kCornerRadius) + kArrowBase / 2;
    const int along
            = isHorizontal(m_edge)
                      ? std::clamp(anchorCentre.y(), margin, std::max(margin, height() - margin))
                      : std::clamp(anchorCentre.x(), margin, std::max(margin, width() - margin));
    switch (m_edge) {
    case Edge::right:
        return QPoint(0, along);
    case Edge::left:
        return QPoint(width(), along);
    case Edge::bottom:
        return QPoint(along, 0);
    case Edge::top:
        return QPoint(along, height());
    }
    return {};
}

void Popover::layoutContent()
{
    if (m_content)
        m_content->setGeometry(bodyRect());
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bodyRect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                         kCornerRadius);
    const QPointF tip = arrowTip();
    const qreal half = kArrowBase / 2.0;
    // The arrow's base reaches half a pixel into the body (9 against 8.5 on the right edge), so
    // that united() yields one outline with no line between them.
    QPolygonF arrow;
    switch (m_edge) {
    case Edge::right:
        arrow << tip << QPointF(kArrowLength + 1, tip.y() - half)
              << QPointF(kArrowLength + 1, tip.y() + half);
        break;
    case Edge::left:
        arrow << tip << QPointF(width() - kArrowLength - 1, tip.y() - half)
              << QPointF(width() - kArrowLength - 1, tip.y() + half);
        break;
    case Edge::bottom:
        arrow << tip << QPointF(tip.x() - half, kArrowLength + 1)
              << QPointF(tip.x() + half, kArrowLength + 1);
        break;
    case Edge::top:
        arrow << tip << QPointF(tip.x() - half, height() - kArrowLength - 1)
              << QPointF(tip.x() + half, height() - kArrowLength - 1);
        break;
    }
    QPainterPath pointer;
    pointer.addPolygon(arrow);
    shape = shape.united(pointer);
    painter.fillPath(shape, palette().window());
    QColor outline = palette().color(QPalette::Mid);
    outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(shape);
}

void Popover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as on restoring a minimized window, and
    // do not count as showing or closing.
    if (!event->spontaneous())
        Q_EMIT didShow();
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        Q_EMIT didClose();
}

// Hiding keeps the popover and its content for the next showing; didClose is emitted from
// hideEvent.
void Popover::performClose()
{
    hide();
}

} // namespace platform
