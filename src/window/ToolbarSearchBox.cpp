/*
 * Lays a magnifier and a search field side by side and paints the box behind them from a cached
 * pixmap. The constructor and update() copy the focus binding's value into a flag, which picks the
 * outline's colour and width. When the flag changes a repaint is requested, and paintEvent()
 * redraws the pixmap only if the look differs from the cached one.
 */
#include "ToolbarSearchBox.h"

#include "NoAutoFocusSearchField.h"
#include "SymbolImage.h"
#include "WindowColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kMagnifierSize = 14;
}

ToolbarSearchBox::ToolbarSearchBox(Binding<QString> text, Binding<bool> isFocused, qreal height,
                                   QWidget *parent)
    : QWidget(parent)
    , m_focused(isFocused.value())
{
    m_magnifier = new QLabel(this);
    m_magnifier->setPixmap(SymbolImage::pixmap(QStringLiteral("magnifyingglass"), kMagnifierSize,
                                               WindowColors::secondary(palette()),
                                               devicePixelRatioF()));
    m_field = new NoAutoFocusSearchField(QStringLiteral("Find in folder"), std::move(text),
                                         std::move(isFocused), this);
    m_field->setFixedWidth(kFieldWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_magnifier);
    layout->addWidget(m_field);
    // Rounds to whole pixels, so a height of 27.5 becomes 28.
    setFixedHeight(int(std::lround(height)));
}

void ToolbarSearchBox::update(Binding<QString> text, Binding<bool> isFocused)
{
    // Read before the binding is moved into the field on the next line.
    const bool focused = isFocused.value();
    m_field->update(std::move(text), std::move(isFocused));
    if (focused != m_focused) {
        m_focused = focused;
        // Qualified because this class's own update() hides the QWidget one.
        QWidget::update();
    }
}

QColor ToolbarSearchBox::outlineColor() const
{
    return m_focused ? WindowColors::accent(palette()) : WindowColors::separator(palette());
}

void ToolbarSearchBox::paintEvent(QPaintEvent *)
{
    // The box is drawn once for its look and copied from then on: its
    // antialiased edges are many short spans, which Qt blends on its paint
    // threads while the paint waits, and every showing draws the same box.
    const Look look{ size(), devicePixelRatioF(), WindowColors::controlBackground(palette()).rgba(),
                     outlineColor().rgba(), outlineWidth() };
    // The look holds colours as well as size and pixel ratio, so a palette change or a move to
    // another screen density also redraws the box.
    if (m_box.isNull() || !(look == m_look)) {
        m_box = drawn(look);
        m_look = look;
    }
    QPainter(this).drawPixmap(0, 0, m_box);
}

QPixmap ToolbarSearchBox::drawn(const Look &look) const
{
    QPixmap pixmap(look.size * look.pixelRatio);
    pixmap.setDevicePixelRatio(look.pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = look.outlineWidth;
    // A pen straddles its path, so the path is inset by half the pen's width: the focused outline
    // of 2 is inset by 1 and covers 0 to 2, inside the pixmap.
    const QRectF box = QRectF(QPointF(0, 0), look.size)
                               .adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, QColor::fromRgba(look.fill));
    painter.setPen(QPen(QColor::fromRgba(look.outline), width));
    painter.drawPath(shape);
    return pixmap;
}
