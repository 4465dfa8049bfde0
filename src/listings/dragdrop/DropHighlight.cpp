/*
 * Paints a translucent ring and fill over a target widget and eases between levels. Each change
 * goes through present(), whether made at once or by an animation frame; it stores the levels that
 * paintEvent() reads and hides the widget when both are zero.
 */
#include "dragdrop/DropHighlight.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

DropHighlight::DropHighlight(QWidget *target)
    : QWidget(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->rect());
    target->installEventFilter(this);
    hide();
}

void DropHighlight::setOpacities(qreal ring, qreal fill, platform::Duration animation)
{
    m_ring = ring;
    m_fill = fill;
    // Stopped first, or a frame of the earlier animation could overwrite the new levels.
    m_animation.stop();
    if (animation <= platform::Duration::zero()) {
        present(ring, fill);
        return;
    }
    // Starting from what is drawn avoids a jump when an animation is interrupted: from 0.4 towards
    // 1, half progress shows 0.4 + 0.6 * 0.5 = 0.7.
    m_fromRing = m_shownRing;
    m_fromFill = m_shownFill;
    m_animation.start(0, 1, animation);
}

void DropHighlight::present(qreal ring, qreal fill)
{
    m_shownRing = ring;
    m_shownFill = fill;
    const bool visible = ring > 0 || fill > 0;
    if (visible) {
        // Items added to the target since must not cover the highlight.
        raise();
        show();
        update();
    } else {
        hide();
    }
}

void DropHighlight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    // The inset is half the pen width, so the stroke centred on this outline reaches the widget's
    // edge without being clipped.
    const QRectF shape = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    QPainterPath path;
    path.addRoundedRect(shape, kCornerRadius, kCornerRadius);
    if (m_shownFill > 0) {
        QColor fill = accent;
        fill.setAlphaF(fill.alphaF() * m_shownFill);
        painter.fillPath(path, fill);
    }
    if (m_shownRing > 0) {
        QColor ring = accent;
        ring.setAlphaF(ring.alphaF() * m_shownRing);
        painter.strokePath(path, QPen(ring, kLineWidth));
    }
}

bool DropHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False lets the target handle its own resize as usual.
    return false;
}
