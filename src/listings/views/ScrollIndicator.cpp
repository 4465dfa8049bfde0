/*
 * Paints the inherited scroll bar as a bare knob: knobRect() asks the style for the slider and
 * trims it, and paintEvent() copies a cached pixmap there. The pixmap is drawn anew when the
 * knob's size, the pixel ratio or the colour differs from what it was made for; a change of
 * position alone reuses it.
 */
#include "views/ScrollIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

ScrollIndicator::ScrollIndicator(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Nothing to scroll until the listing says otherwise.
    setRange(0, 0);
}

QRect ScrollIndicator::knobRect() const
{
    if (maximum() <= minimum())
        return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                 QStyle::SC_ScrollBarSlider, this);
    if (slider.height() <= 2 * kInset)
        return {};
    // In an indicator 11 wide the knob starts at x = 2. A slider at y = 40 with a height of 60
    // gives a knob at 42 with a height of 56.
    return QRect(width() - kInset - kKnobWidth, slider.top() + kInset, kKnobWidth,
                 slider.height() - 2 * kInset);
}

QColor ScrollIndicator::knobColor() const
{
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(float(color.alphaF() * kOpacity));
    return color;
}

void ScrollIndicator::paintEvent(QPaintEvent *)
{
    const QRect knob = knobRect();
    if (knob.isEmpty())
        return;
    const QColor color = knobColor();
    const qreal ratio = devicePixelRatioF();
    if (m_knob.isNull() || m_knob.deviceIndependentSize().toSize() != knob.size()
        || m_knob.devicePixelRatio() != ratio || m_knobRgba != color.rgba()) {
        // Antialiased edges are many short spans, which Qt blends on its
        // paint threads while the paint waits; a copy is one span a line.
        m_knob = QPixmap(knob.size() * ratio);
        // Set before painting, so that the shape can be given in logical units: a knob of 7 by 56
        // at a ratio of 2 fills 14 by 112 pixels.
        m_knob.setDevicePixelRatio(ratio);
        m_knob.fill(Qt::transparent);
        QPainter painter(&m_knob);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const qreal radius = kKnobWidth / 2.0;
        shape.addRoundedRect(QRectF(QPointF(0, 0), knob.size()), radius, radius);
        painter.fillPath(shape, color);
        m_knobRgba = color.rgba();
    }
    QPainter(this).drawPixmap(knob.topLeft(), m_knob);
}
