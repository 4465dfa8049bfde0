#pragma once

#include <QPixmap>
#include <QScrollBar>

/// The listings' scroll indicator, laid over the content's trailing edge:
/// a thin rounded knob without a track, where the scroll bar's slider is,
/// so that it drags like one. The knob is drawn once for its size and colour
/// and copied from then on, since every showing of a listing paints it
/// again.
class ScrollIndicator : public QScrollBar
{
    Q_OBJECT

public:
    static constexpr int kKnobWidth = 7;
    static constexpr int kInset = 2;
    static constexpr qreal kOpacity = 0.4;

    explicit ScrollIndicator(QWidget *parent = nullptr);

    /// Where the knob is drawn, in the indicator's coordinates; empty while
    /// there is nothing to scroll.
    QRect knobRect() const;
    QColor knobColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_knob;
    QRgb m_knobRgba{ 0 };
};
