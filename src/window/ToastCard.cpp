/*
 * Paints a toast as a rounded card with a tinted symbol above a few centred lines of text.
 * setToast() stores the toast and has layOutText() break its message into m_lines, so paintEvent()
 * only draws lines that are ready; a font change breaks them anew. setPresence() sets how far the
 * card has appeared, which paintEvent() turns into both opacity and scale; nothing here animates
 * it, so the caller has to supply the steps. Without a toast the card is painted empty.
 */
#include "ToastCard.h"

#include "desktop/Symbols.h"
#include "windows/Fonts.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr qreal shadowOpacity = 0.22;
constexpr qreal shadowRadius = 14;
constexpr QPointF shadowOffset{ 0, 6 };
// The card stands for a translucent material: the window colour, mostly
// opaque, so that the browser beneath shows through faintly.
constexpr qreal materialOpacity = 0.92;

/// The icon drawn in one colour, as a symbol is.
QPixmap tinted(const QIcon &icon, int size, qreal devicePixelRatio, const QColor &color)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    // A null pixmap cannot be painted on; it is handed back as it is, and paintEvent() checks for
    // it.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the fill takes
    // the shape of the icon.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace

ToastCard::ToastCard(QWidget *parent)
    : QWidget(parent)
{
    // The text and symbol positions are worked out from these constants, not from the widget's
    // actual size.
    setFixedSize(cardWidth, cardHeight);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, shadowOpacity));
    shadow->setBlurRadius(shadowRadius);
    shadow->setOffset(shadowOffset);
    // The widget takes ownership of the effect. The shadow is made from what the card paints, so
    // it fades and scales with the presence.
    setGraphicsEffect(shadow);
}

void ToastCard::setToast(const std::optional<ToastCenter::Toast> &toast)
{
    m_toast = toast;
    layOutText();
    update();
}

void ToastCard::setPresence(qreal presence)
{
    // Values that overshoot are held at the ends, so 1.05 counts as 1.
    m_presence = std::clamp<qreal>(presence, 0, 1);
    update();
}

QFont ToastCard::textFont() const
{
    return platform::Fonts::sized(font(), textSize, QFont::Medium);
}

void ToastCard::changeEvent(QEvent *event)
{
    // The line breaks depend on the font's widths, and m_lines would otherwise keep those of the
    // old font.
    if (event->type() == QEvent::FontChange)
        layOutText();
    QWidget::changeEvent(event);
}

void ToastCard::layOutText()
{
    m_lines.clear();
    if (!m_toast)
        return;
    const QString &text = m_toast->message;
    const int lineWidth = cardWidth - 2 * textInset;
    const QFont font = textFont();
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, because it decides where this
        // line ends and where the next one starts. createLine() returns an invalid line once the
        // text is used up.
        line.setLineWidth(lineWidth);
        // With a maximum of 3, this holds once two lines are stored: the third gets everything
        // left. simplified() turns line breaks in the rest into spaces, and elidedText() returns
        // it unchanged if it fits.
        if (m_lines.size() == maximumLines - 1) {
            // The last line that fits takes the rest of the text, cut short.
            const QString rest = text.mid(line.textStart()).simplified();
            m_lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, lineWidth));
            break;
        }
        // The space at a line break belongs to the line before it and would push that line off
        // centre if kept.
        m_lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
}

void ToastCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = hiddenScale + (1 - hiddenScale) * m_presence;
    // Moving the origin to the centre and back makes the card grow about its middle. At presence 0
    // the scale is hiddenScale, at 1 it is exactly 1.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF edge = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                                -borderWidth / 2);
    QPainterPath card;
    card.addRoundedRect(edge, cornerRadius, cornerRadius);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(materialOpacity);
    painter.fillPath(card, material);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(borderOpacity);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(card);

    if (!m_toast)
        return;
    const QFont font = textFont();
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    const qreal contentHeight = symbolSize + spacing + lineHeight * m_lines.size();
    // Symbol and text are centred as one block: in a card 100 high, a block of 60 starts at 20. A
    // taller block starts no higher than verticalInset and extends further down instead.
    const qreal top = std::max<qreal>(verticalInset, (cardHeight - contentHeight) / 2);

    const auto symbol = tinted(platform::Symbols::icon(m_toast->icon), symbolSize,
                               devicePixelRatioF(), palette().color(QPalette::Highlight));
    if (!symbol.isNull())
        painter.drawPixmap(QPointF((cardWidth - symbolSize) / 2.0, top), symbol);

    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // The symbol's height is counted even when no symbol was drawn, so the text stays in the same
    // place.
    qreal y = top + symbolSize + spacing;
    for (const auto &line : m_lines) {
        painter.drawText(QRectF(textInset, y, cardWidth - 2 * textInset, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
}
