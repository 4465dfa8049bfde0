/*
 * Paints one item as an image above a centred name of one or two lines. setItem replaces
 * everything known about the item, then takes a cached thumbnail at once or requests one whose
 * arrival triggers a repaint; until then the icon is drawn. The name is broken and laid out
 * lazily, in the first paint after the item or the width changes, and reused by later paints.
 */
#include "views/IconCell.h"

#include "core/FileURL.h"
#include "windows/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

const QMargins IconCell::kNameInsets{ 3, 1, 3, 1 };

namespace {

/// The name broken into at most the given number of lines of the width, the
/// last one cut short with an ellipsis when the name does not fit.
QStringList breakName(const QString &name, const QFont &font, int width, int maximumLines)
{
    const QFontMetrics metrics(font);
    // A name that fits is returned untouched. An empty name also ends here, so the result has one
    // empty line rather than none.
    if (metrics.horizontalAdvance(name) <= width)
        return { name };
    QStringList lines;
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString text = name.mid(line.textStart(), line.textLength());
        // When text remains after the last permitted line, the line is rebuilt from its start to
        // the end of the name and then elided. If line two starts at character 12 of 40, all of 12
        // to 39 goes in, and the ellipsis stands for what does not fit.
        if (lines.size() == maximumLines - 1 && line.textStart() + line.textLength() < name.size())
            text = metrics.elidedText(name.mid(line.textStart()), Qt::ElideRight, width);
        // The space left at a wrap point would count towards the line's width and push the centred
        // text aside.
        lines << text.trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

IconCell::IconCell(QWidget *parent)
    : QWidget(parent)
{}

QFont IconCell::nameFont() const
{
    return platform::Fonts::sized(font(), kFontSize);
}

void IconCell::setItem(const QUrl &url, bool isDirectory, const QIcon &icon, bool selected)
{
    m_request.cancel();
    m_url = url;
    m_name = platform::FileURL::lastPathComponent(url);
    m_isDirectory = isDirectory;
    m_icon = icon;
    m_selected = selected;
    // Reset before loadThumbnail, which may set it again straight from the cache.
    m_thumbnail.reset();
    // Text widths are at least 1, so -1 matches none and the next nameLines call breaks the new
    // name.
    m_linesWidth = -1;
    loadThumbnail();
    update();
}

void IconCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void IconCell::cancelThumbnail()
{
    m_request.cancel();
}

void IconCell::loadThumbnail()
{
    if (m_isDirectory)
        return;
    ThumbnailCache &cache = ThumbnailCache::shared();
    const qreal scale = devicePixelRatioF();
    if (auto cached = cache.cached(m_url, kImageSize, scale)) {
        m_thumbnail = std::move(cached);
        return;
    }
    const QUrl url = m_url;
    m_request = cache.load(m_url, kImageSize, scale, this, [this, url](const QImage &image) {
        // The request is withdrawn whenever the cell shows another item;
        // the check keeps that promise even so.
        if (m_url != url)
            return;
        m_thumbnail = image;
        update();
    });
}

const std::vector<IconCell::NameLine> &IconCell::nameLines()
{
    const int textWidth = std::max(width() - kNameInsets.left() - kNameInsets.right(), 1);
    // The broken lines are kept for one width, so repaints at the same size skip the text layout.
    if (m_linesWidth != textWidth) {
        const QFont font = nameFont();
        m_lines.clear();
        for (const QString &line : breakName(m_name, font, textWidth, kMaximumLines)) {
            NameLine laidOut;
            laidOut.text.setText(line);
            // Without this, QStaticText would guess the format and could render a file name
            // containing tags as rich text.
            laidOut.text.setTextFormat(Qt::PlainText);
            // Lays the text out in the font used for painting, so the size read next is measured
            // in that font.
            laidOut.text.prepare(QTransform(), font);
            laidOut.width = laidOut.text.size().width();
            m_lines.push_back(std::move(laidOut));
        }
        m_linesWidth = textWidth;
    }
    return m_lines;
}

QColor IconCell::nameColor() const
{
    return m_selected ? QColor(Qt::white) : palette().color(QPalette::WindowText);
}

QColor IconCell::nameBackground() const
{
    return m_selected ? palette().color(QPalette::Highlight) : QColor(Qt::transparent);
}

void IconCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = nameFont();
    const QFontMetrics metrics(font);
    const int textWidth = width() - kNameInsets.left() - kNameInsets.right();
    const std::vector<NameLine> &lines = nameLines();
    const int textHeight = int(lines.size()) * metrics.height();
    const int nameHeight = textHeight + kNameInsets.top() + kNameInsets.bottom();
    const int total = kImageSize + kSpacing + nameHeight;
    // Image and name are centred as one block, so the image moves up for a second line. With
    // 14-pixel lines in a cell 120 high, it starts at 18 for one line and at 11 for two.
    const int top = (height() - total) / 2;

    const QRect imageRect((width() - kImageSize) / 2, top, kImageSize, kImageSize);
    if (m_thumbnail) {
        // Scaled to fit, keeping its proportions, centred in the square.
        QSizeF size = m_thumbnail->deviceIndependentSize();
        // Scales in both directions: 128 by 64 and 32 by 16 both become 64 by 32.
        size.scale(QSizeF(kImageSize, kImageSize), Qt::KeepAspectRatio);
        const QRectF target(imageRect.center().x() + 0.5 - size.width() / 2,
                            imageRect.center().y() + 0.5 - size.height() / 2, size.width(),
                            size.height());
        painter.drawImage(target, *m_thumbnail);
    } else {
        m_icon.paint(&painter, imageRect);
    }

    qreal widest = 0;
    for (const NameLine &line : lines)
        widest = std::max(widest, line.width);
    // Rounded up so that a fractional width is not cut, and capped at the space available. A
    // widest line of 40.2 gives 41, plus 6 for the insets, so 47.
    const int nameWidth = std::min(int(std::ceil(widest)), textWidth) + kNameInsets.left()
                          + kNameInsets.right();
    const QRect nameRect((width() - nameWidth) / 2, imageRect.bottom() + 1 + kSpacing, nameWidth,
                         nameHeight);
    if (m_selected) {
        QPainterPath path;
        path.addRoundedRect(nameRect, kNameCornerRadius, kNameCornerRadius);
        painter.fillPath(path, nameBackground());
    }
    painter.setFont(font);
    painter.setPen(nameColor());
    const QRect textRect = nameRect.marginsRemoved(kNameInsets);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const NameLine &line = lines[i];
        // Each line is centred by its own width. The origin is the text's top left corner, not its
        // baseline, so lines simply step down by the font height.
        const QPointF origin(textRect.left() + (textRect.width() - line.width) / 2,
                             textRect.top() + int(i) * metrics.height());
        painter.drawStaticText(origin, line.text);
    }
}
