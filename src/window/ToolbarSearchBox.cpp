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
    setFixedHeight(int(std::lround(height)));
}

void ToolbarSearchBox::update(Binding<QString> text, Binding<bool> isFocused)
{
    const bool focused = isFocused.value();
    m_field->update(std::move(text), std::move(isFocused));
    if (focused != m_focused) {
        m_focused = focused;
        QWidget::update();
    }
}

QColor ToolbarSearchBox::outlineColor() const
{
    return m_focused ? WindowColors::accent(palette()) : WindowColors::separator(palette());
}

void ToolbarSearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = outlineWidth();
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, WindowColors::controlBackground(palette()));
    painter.setPen(QPen(outlineColor(), width));
    painter.drawPath(shape);
}
