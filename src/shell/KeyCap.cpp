/*
 * Measures and paints one label on a key of fixed height, caching both results. The layout asks
 * for the size hint, which is measured on demand; painting copies a pixmap that is redrawn when
 * the size, pixel ratio or either colour differs. A font change drops both caches.
 */
#include "KeyCap.h"

#include "WindowColors.h"
#include "windows/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

KeyCap::KeyCap(QString label, QWidget *parent)
    : QWidget(parent)
    , m_label(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KeyCap::labelFont() const
{
    return platform::Fonts::sized(font(), kTextSize, QFont::DemiBold);
}

QSize KeyCap::sizeHint() const
{
    if (!m_sizeHint) {
        const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
        // The minimum applies to the text before the insets: text 7.2 wide gives 22 + 8 = 30, text
        // 30.5 wide gives 31 + 8 = 39.
        const int width = std::max(int(std::ceil(text)), kMinimumWidth) + 2 * kHorizontalInset;
        // The shadow's half unit is rounded up to a whole row, so the height is 23.
        m_sizeHint = QSize(width, kHeight + int(std::ceil(kShadowOffset)));
    }
    return *m_sizeHint;
}

void KeyCap::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_sizeHint.reset();
        // The look that paintEvent() compares holds no font, so without this reset a cap of
        // unchanged size would keep its old lettering.
        m_drawnFor.reset();
        updateGeometry();
    }
}

void KeyCap::paintEvent(QPaintEvent *)
{
    // Antialiased outlines are many short spans, which Qt blends on its
    // paint threads while the paint waits: the cap is drawn once for its
    // look and copied from then on.
    const auto look = std::make_tuple(size(), devicePixelRatioF(),
                                      WindowColors::controlBackground(palette()).rgba(),
                                      WindowColors::secondary(palette()).rgba());
    if (m_drawn.isNull() || m_drawnFor != look) {
        m_drawn = drawn(devicePixelRatioF());
        m_drawnFor = look;
    }
    QPainter(this).drawPixmap(0, 0, m_drawn);
}

QPixmap KeyCap::drawn(qreal pixelRatio) const
{
    // Allocated in device pixels: a 30 by 23 cap at ratio 2 takes 60 by 46, while the ratio set
    // next keeps the drawing below in logical units.
    QPixmap pixmap(size() * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap's content is undefined, and the area outside the rounded corners is never fully
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(0, 0, width(), kHeight);

    QPainterPath shadow;
    shadow.addRoundedRect(cap.translated(0, kShadowOffset), kCornerRadius, kCornerRadius);
    painter.fillPath(shadow, QColor(0, 0, 0, int(255 * kShadowOpacity)));

    QPainterPath key;
    key.addRoundedRect(cap, kCornerRadius, kCornerRadius);
    painter.fillPath(key, WindowColors::controlBackground(palette()));
    // The border lies inside the key's outline.
    const qreal inset = kBorderWidth / 2;
    painter.setPen(QPen(QColor(0, 0, 0, int(255 * kBorderOpacity)), kBorderWidth));
    painter.drawRoundedRect(cap.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);

    painter.setFont(labelFont());
    painter.setPen(WindowColors::secondary(palette()));
    painter.drawText(cap, Qt::AlignCenter, m_label);
    return pixmap;
}
