/*
 * Paints one row from stored values: setItem() and setSelected() keep the state and request a
 * repaint, and paintEvent() lays the parts out from both ends. The icon takes the left edge, a
 * folder's chevron the right, and the name gets what is left between them. Colours are worked out
 * from the selection and the palette when asked for, so a palette change needs no stored colour
 * refreshed.
 */
#include "views/RowContent.h"

#include "views/SymbolPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QString chevronSymbol = QStringLiteral("chevron.right");

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

RowContent::RowContent(const Style &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// With the default icon of 18 and insets of 5 above and below, a text line of 16 gives a row of 28
// and one of 22 gives 32.
int RowContent::rowHeight(const Style &style)
{
    const int text = QFontMetrics(style.font).height();
    return std::max(style.iconSize, text) + style.insets.top() + style.insets.bottom();
}

void RowContent::setItem(const QIcon &icon, const QString &name, bool isDirectory, bool selected)
{
    m_icon = icon;
    m_name = name;
    m_isDirectory = isDirectory;
    m_selected = selected;
    update();
}

void RowContent::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor RowContent::textColor() const
{
    return m_selected ? QColor(Qt::white) : palette().color(QPalette::WindowText);
}

QColor RowContent::backgroundColor() const
{
    return m_selected ? palette().color(QPalette::Highlight) : QColor(Qt::transparent);
}

QColor RowContent::chevronColor() const
{
    return m_selected ? withOpacity(Qt::white, m_style.selectedChevronOpacity)
                      : withOpacity(palette().color(QPalette::WindowText), m_style.chevronOpacity);
}

void RowContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_selected)
        painter.fillRect(rect(), backgroundColor());
    const QRect inner = rect().marginsRemoved(m_style.insets);
    const int iconSize = m_style.iconSize;
    const QRect iconRect(inner.left(), inner.top() + (inner.height() - iconSize) / 2, iconSize,
                         iconSize);
    m_icon.paint(&painter, iconRect);

    int textRight = inner.right();
    if (m_isDirectory) {
        const int side = QFontMetrics(m_style.chevronFont).ascent();
        // QRect::right() is the last column inside the rectangle, hence the + 1: with
        // inner.right() at 187 and a side of 10 the chevron covers 178 to 187, and with a spacing
        // of 8 textRight becomes 170.
        const QRect chevron(inner.right() - side + 1, inner.top() + (inner.height() - side) / 2,
                            side, side);
        SymbolPainter::paint(painter, chevronSymbol, chevron, chevronColor());
        textRight = chevron.left() - m_style.spacing;
    }
    const int textLeft = iconRect.right() + 1 + m_style.spacing;
    // In a row too narrow for its parts the text would start past its right end; the width then
    // stays at 0.
    const QRect textRect(textLeft, inner.top(), std::max(textRight - textLeft + 1, 0),
                         inner.height());
    painter.setFont(m_style.font);
    painter.setPen(textColor());
    const QString shown
            = QFontMetrics(m_style.font).elidedText(m_name, Qt::ElideMiddle, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
