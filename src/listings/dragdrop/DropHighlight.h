#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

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

    qreal ringOpacity() const { return m_ring; }
    qreal fillOpacity() const { return m_fill; }
    /// Sets the levels at once, or easing out over the duration.
    void setOpacities(qreal ring, qreal fill, int animationMs = 0);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(qreal ring, qreal fill);

    qreal m_ring{ 0 };
    qreal m_fill{ 0 };
    qreal m_shownRing{ 0 };
    qreal m_shownFill{ 0 };
    QPointer<QVariantAnimation> m_animation;
};
