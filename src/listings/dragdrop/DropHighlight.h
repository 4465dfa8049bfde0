#pragma once

#include "core/ClockAnimation.h"

#include <QWidget>

/// The accent ring and fill a drop target draws over its widget: a rounded
/// rectangle (radius 4) inset by 1 point, the fill under a 2-point ring.
/// It never takes mouse events or drags, and follows the widget's size.
class DropHighlight : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 4.0;
    static constexpr qreal kLineWidth = 2.0;
    static constexpr qreal kInset = 1.0;

    explicit DropHighlight(QWidget *target);

    /// The levels last set.
    qreal ringOpacity() const { return m_ring; }
    qreal fillOpacity() const { return m_fill; }
    /// The levels drawn now, which trail the ones set while they ease there.
    qreal shownRingOpacity() const { return m_shownRing; }
    qreal shownFillOpacity() const { return m_shownFill; }
    /// Sets the levels at once, or easing out from those drawn now over the
    /// duration, in frames on the main queue.
    void setOpacities(qreal ring, qreal fill, platform::Duration animation = {});

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(qreal ring, qreal fill);

    qreal m_ring{ 0 };
    qreal m_fill{ 0 };
    qreal m_shownRing{ 0 };
    qreal m_shownFill{ 0 };
    /// Where the animation under way started.
    qreal m_fromRing{ 0 };
    qreal m_fromFill{ 0 };
    platform::ClockAnimation m_animation{ [this](qreal progress) {
        present(m_fromRing + (m_ring - m_fromRing) * progress,
                m_fromFill + (m_fill - m_fromFill) * progress);
    } };
};
