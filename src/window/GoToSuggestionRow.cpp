/*
 * Paints one suggested folder as a symbol and its path, and reports a finished click through the
 * callback. The highlight is set from outside and changes only the colours; the row keeps no
 * selection of its own.
 */
#include "GoToSuggestionRow.h"

#include "WindowColors.h"
#include "core/FileURL.h"
#include "views/SymbolPainter.h"
#include "windows/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

GoToSuggestionRow::GoToSuggestionRow(const QUrl &url, std::function<void()> onPick, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
    , m_onPick(std::move(onPick))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QString GoToSuggestionRow::path() const
{
    return platform::FileURL::path(m_url);
}

void GoToSuggestionRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QFont GoToSuggestionRow::textFont() const
{
    return platform::Fonts::sized(font(), kTextSize);
}

// The row is as tall as the larger of text and symbol plus the insets; the width is only a
// starting value, as the policy lets it expand.
QSize GoToSuggestionRow::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    return QSize(200, std::max(metrics.height(), kSymbolSize) + 2 * kVerticalInset);
}

void GoToSuggestionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_highlighted)
        painter.fillRect(rect(), WindowColors::accent(palette()));
    const QColor symbol = m_highlighted ? QColor(Qt::white) : WindowColors::secondary(palette());
    const QRect symbolRect(kHorizontalInset, (height() - kSymbolSize) / 2, kSymbolSize,
                           kSymbolSize);
    SymbolPainter::paint(painter, QStringLiteral("folder"), symbolRect, symbol);
    painter.setFont(textFont());
    painter.setPen(m_highlighted ? QColor(Qt::white) : WindowColors::primary(palette()));
    // QRect's right() is the last pixel inside, hence the + 1: a symbol at x 10 and 12 wide ends
    // at 21, and the spacing starts from 22.
    const QRect textRect
            = rect().adjusted(symbolRect.right() + 1 + kSpacing, 0, -kHorizontalInset, 0);
    // Cutting the middle keeps both the start of a long path and the folder's name at its end
    // visible.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(path(), Qt::ElideMiddle, textRect.width()));
}

void GoToSuggestionRow::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Pressing another button clears the flag, so that click can't pick.
    m_pressed = event->button() == Qt::LeftButton;
}

void GoToSuggestionRow::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release arrives here even when the pointer has left the row, so dragging off before
    // letting go cancels the pick.
    const bool picked = m_pressed && event->button() == Qt::LeftButton
                        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (picked && m_onPick)
        m_onPick();
}
