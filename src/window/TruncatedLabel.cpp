/*
 * Wraps text with QTextLayout and, when it takes too many lines, searches for the longest
 * middle-truncated version that fits. Measuring and painting both go through the static lines(),
 * so the height reported for a width matches what is drawn at that width. Nothing is cached: the
 * lines are computed again for each height query and each paint.
 */
#include "TruncatedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

const QString kEllipsis = QStringLiteral("…");

QStringList wrapped(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A layout may ask for a width of zero, so at least one pixel is used.
        line.setLineWidth(std::max(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

TruncatedLabel::TruncatedLabel(int maximumLines, QWidget *parent)
    : QWidget(parent)
    , m_maximumLines(std::max(1, maximumLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TruncatedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The number of lines depends on the text, so the parent layout has to ask for the height
    // again; a new alignment needs only a repaint.
    updateGeometry();
    update();
}

void TruncatedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList TruncatedLabel::lines(const QString &text, const QFont &font, int width,
                                  int maximumLines)
{
    if (text.isEmpty())
        return {};
    QStringList whole = wrapped(text, font, width);
    if (whole.size() <= maximumLines)
        return whole;
    // The most characters, half from the start and half from the end, that
    // fit with the ellipsis between them.
    qsizetype low = 0;
    qsizetype high = text.size();
    // The result when not even one character fits beside the ellipsis.
    QStringList best = wrapped(kEllipsis, font, width).mid(0, maximumLines);
    while (low < high) {
        // Rounding up makes the search end: with low 4 and high 5 it tries 5, while rounding down
        // would try 4 for ever.
        const qsizetype keep = (low + high + 1) / 2;
        // The start gets the odd character: keeping 5 takes 3 from the start and 2 from the end.
        const qsizetype head = (keep + 1) / 2;
        const QString candidate = text.left(head) + kEllipsis + text.right(keep - head);
        const QStringList laid = wrapped(candidate, font, width);
        if (laid.size() <= maximumLines) {
            low = keep;
            best = laid;
        } else {
            high = keep - 1;
        }
    }
    return best;
}

int TruncatedLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // Empty text has no lines but still takes the height of one.
    const auto count = std::max<qsizetype>(1, lines(m_text, font(), width, m_maximumLines).size());
    return int(count) * metrics.lineSpacing();
}

QSize TruncatedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text is asked for on one line up to 400 pixels; longer text gets the height of its wrapped
    // lines at 400.
    const int width = std::min(metrics.horizontalAdvance(m_text) + 1, 400);
    return QSize(width, heightForWidth(width));
}

QSize TruncatedLabel::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).lineSpacing());
}

void TruncatedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString &line : lines()) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()),
                         int(m_alignment | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

void TruncatedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
