#include "KeyCap.h"

#include "WindowColors.h"
#include "windows/Fonts.h"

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
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    const int width = std::max(int(std::ceil(text)), kMinimumWidth) + 2 * kHorizontalInset;
    return QSize(width, kHeight + int(std::ceil(kShadowOffset)));
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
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
}
