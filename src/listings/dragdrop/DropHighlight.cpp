#include "dragdrop/DropHighlight.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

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

void DropHighlight::setOpacities(qreal ring, qreal fill, int animationMs)
{
    m_ring = ring;
    m_fill = fill;
    if (m_animation)
        m_animation->stop();
    if (animationMs <= 0) {
        present(ring, fill);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(animationMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const qreal fromRing = m_shownRing, fromFill = m_shownFill;
    connect(animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
        const qreal t = value.toReal();
        present(fromRing + (ring - fromRing) * t, fromFill + (fill - fromFill) * t);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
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
    return false;
}
