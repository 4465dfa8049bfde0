/*
 * Turns a file URL into a row of clickable segments and fits that row to the width at hand.
 * setUrl() splits the URL, fetches the icons, then calls measureSegments() and layoutSegments() in
 * that order, since the layout reads the widths just measured. The layout leaves its result in
 * m_placed, which painting and hit testing both read, so what is drawn and what is clicked agree.
 * m_segments, m_icons, m_fullWidths and m_placed share one index and must be refilled together
 * when the path changes.
 */
#include "PathBar.h"

#include "WindowColors.h"
#include "core/FileURL.h"
#include "desktop/DesktopNames.h"
#include "desktop/Symbols.h"
#include "desktop/Workspace.h"
#include "views/SymbolPainter.h"
#include "windows/Fonts.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::FileURL;

namespace {

const QString kChevron = QStringLiteral("chevron.right");
const QString kStartupDiskSymbol = QStringLiteral("internaldrive");

} // namespace

// Measuring with no segments yet still sets m_titleHeight, so the size hint has its proper height
// before the first URL arrives.
PathBar::PathBar(QWidget *parent)
    : QWidget(parent)
{
    // As wide as the strip lets it be, giving way as readily as it grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    measureSegments();
}

// "/" has no names after the split and yields the start-up disk alone; "/home/ann/a.txt" yields
// four segments: the disk, "home", "ann" and "a.txt".
QList<PathBar::Segment> PathBar::segmentsFor(const QUrl &url)
{
    // The empty list makes setUrl() clear the bar.
    if (!url.isLocalFile())
        return {};
    const QString path = FileURL::standardizedPath(url);
    QList<Segment> segments{ { FileURL::folderURL(QStringLiteral("/")),
                               platform::DesktopNames::startupDisk(), true } };
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked;
    // walked grows by one name per round: "/home", then "/home/ann". The slash is looked for in
    // the original URL, and the order of the tests keeps the disk from being asked unless the last
    // name comes without one.
    for (qsizetype i = 0; i < names.size(); ++i) {
        walked += QLatin1Char('/') + names.at(i);
        const bool last = i == names.size() - 1;
        // Every folder on the way is one; the item itself is one when its URL
        // says so or, for a URL written without the slash, the disk does.
        const bool folder
                = !last || url.path().endsWith(QLatin1Char('/')) || QFileInfo(walked).isDir();
        segments.append({ folder ? FileURL::folderURL(walked) : QUrl::fromLocalFile(walked),
                          names.at(i), folder });
    }
    return segments;
}

void PathBar::setUrl(const QUrl &url)
{
    // An empty bar does not take this way out, so its URL is split again even when it is the same
    // one.
    if (url == m_url && !m_segments.isEmpty())
        return;
    m_url = url;
    QList<Segment> segments = segmentsFor(url);
    // Two spellings of a folder, with and without the trailing slash, can give equal segments;
    // then m_url changes while icons, widths and layout stay.
    if (segments != m_segments) {
        m_segments = std::move(segments);
        m_icons.clear();
        for (const Segment &segment : m_segments) {
            m_icons.append(segment.url.path() == QLatin1String("/")
                                   ? platform::Symbols::icon(kStartupDiskSymbol)
                                   : platform::Workspace::icon(FileURL::path(segment.url)));
        }
        // The pressed index belongs to the old list, so a press that began before the change must
        // not count as a click on a new segment.
        m_pressed.reset();
        measureSegments();
        layoutSegments();
        updateGeometry();
        update();
    }
}

void PathBar::setOnNavigate(std::function<void(const QUrl &)> onNavigate)
{
    m_onNavigate = std::move(onNavigate);
}

QFont PathBar::titleFont() const
{
    return platform::Fonts::sized(font(), kTitleSize);
}

int PathBar::fullWidth(int index) const
{
    return m_fullWidths.at(index);
}

// Refills m_fullWidths from the current font and segments. It must run after either changes and
// before layoutSegments() or sizeHint(), which index that list by segment. A name is measured once
// and then found in m_titleWidths.
void PathBar::measureSegments()
{
    const QFontMetrics metrics(titleFont());
    m_titleHeight = metrics.height();
    // Names of paths long gone are not worth keeping.
    if (m_titleWidths.size() > 4 * std::max<qsizetype>(m_segments.size(), 16))
        m_titleWidths.clear();
    m_fullWidths.clear();
    for (const Segment &segment : m_segments) {
        auto width = m_titleWidths.constFind(segment.title);
        if (width == m_titleWidths.constEnd())
            width = m_titleWidths.insert(segment.title, metrics.horizontalAdvance(segment.title));
        m_fullWidths.append(kIconSize + kIconSpacing + *width);
    }
}

// Places the segments from the left. With names 60, 30 and 50 wide, the full widths are 78, 48 and
// 68, and two separators of 16 make 226. At width 150 the first name goes (162), then the second
// (128), which fits: two bare icons at 0 and 30, and the last segment at 60.
void PathBar::layoutSegments()
{
    m_placed.clear();
    const int count = int(m_segments.size());
    if (count == 0)
        return;
    constexpr int separator = kChevronSize + 2 * kChevronSpacing;
    QList<bool> titled(count, true);
    QList<bool> shown(count, true);
    int total = (count - 1) * separator;
    for (int i = 0; i < count; ++i)
        total += fullWidth(i);
    // The nearest the start give up their names first, then their places;
    // the last always stays.
    for (int i = 0; i < count - 1 && total > width(); ++i) {
        titled[i] = false;
        total -= fullWidth(i) - kIconSize;
    }
    // Runs when bare icons are still too wide. At width 80 the 128 of the example drops by 14 + 16
    // to 98, then to 68, and the last segment stands alone at 0. Hidden segments thus form an
    // unbroken run at the start.
    for (int i = 0; i < count - 1 && total > width(); ++i) {
        shown[i] = false;
        total -= kIconSize + separator;
    }
    const QFontMetrics metrics(titleFont());
    int x = 0;
    for (int i = 0; i < count; ++i) {
        if (!shown[i]) {
            // An empty entry keeps the indexes of m_placed in step with m_segments.
            m_placed.append({ QRect(), QString() });
            continue;
        }
        int segmentWidth = titled[i] ? fullWidth(i) : kIconSize;
        QString title = titled[i] ? m_segments.at(i).title : QString();
        // The last segment never lost its name above, so it is shortened here. At width 60 the
        // example leaves 60 - 14 - 4 = 42 for the name; the segment then takes the width of the
        // shortened text, not of the whole room.
        if (i == count - 1 && x + segmentWidth > width()) {
            const int room = std::max(width() - x - kIconSize - kIconSpacing, 0);
            title = metrics.elidedText(m_segments.at(i).title, Qt::ElideMiddle, room);
            segmentWidth = kIconSize + (title.isEmpty() ? 0 : kIconSpacing)
                           + metrics.horizontalAdvance(title);
        }
        m_placed.append({ QRect(x, 0, segmentWidth, height()), title });
        x += segmentWidth + separator;
    }
}

QRect PathBar::segmentRect(int index) const
{
    return index >= 0 && index < m_placed.size() ? m_placed.at(index).rect : QRect();
}

bool PathBar::showsTitle(int index) const
{
    return index >= 0 && index < m_placed.size() && !m_placed.at(index).shownTitle.isEmpty();
}

// The gaps of 16 between segments belong to none, so a click on a chevron finds nothing.
std::optional<int> PathBar::segmentAt(QPoint point) const
{
    for (int i = 0; i < m_placed.size(); ++i) {
        if (!m_placed.at(i).rect.isNull() && m_placed.at(i).rect.contains(point))
            return i;
    }
    return std::nullopt;
}

// The width wanted is that of the whole names, whatever the bar shows at present.
QSize PathBar::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < m_segments.size(); ++i)
        width += fullWidth(i) + (i > 0 ? kChevronSize + 2 * kChevronSpacing : 0);
    return { width, std::max(kIconSize, m_titleHeight) };
}

QSize PathBar::minimumSizeHint() const
{
    // A minimum width of 0 lets the strip squeeze the bar, and layoutSegments() copes with what is
    // left.
    return { 0, sizeHint().height() };
}

void PathBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}

void PathBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The cache is keyed by name alone, so widths from the old font would otherwise be taken
        // for the new one.
        m_titleWidths.clear();
        measureSegments();
        layoutSegments();
    }
}

void PathBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    const QColor text = WindowColors::primary(palette());
    const QColor chevron = WindowColors::tertiary(palette());
    for (int i = 0; i < m_placed.size(); ++i) {
        const QRect rect = m_placed.at(i).rect;
        if (rect.isNull())
            continue;
        const QRect icon(rect.left(), rect.top() + (rect.height() - kIconSize) / 2, kIconSize,
                         kIconSize);
        m_icons.at(i).paint(&painter, icon);
        if (!m_placed.at(i).shownTitle.isEmpty()) {
            painter.setPen(text);
            painter.drawText(rect.adjusted(kIconSize + kIconSpacing, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             m_placed.at(i).shownTitle);
        }
        // The chevron follows its segment, and since hidden segments come first, none is drawn
        // ahead of the first one shown.
        if (i + 1 < m_placed.size()) {
            // QRect::right() is the last pixel inside, hence the 1: an icon at 0 to 13 puts the
            // chevron at 18 to 25, and the next segment begins at 30.
            const QRect mark(rect.right() + 1 + kChevronSpacing,
                             rect.top() + (rect.height() - kChevronSize) / 2, kChevronSize,
                             kChevronSize);
            SymbolPainter::paint(painter, kChevron, mark, chevron);
        }
    }
}

void PathBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint())
                                                  : std::nullopt;
}

void PathBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The press is forgotten before any test, so a release that leads nowhere cannot leave it
    // behind for a later one.
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    // A click is a press and a release on the same segment; anything else,
    // and a click beside the segments, does nothing.
    if (segmentAt(event->position().toPoint()) != pressed || *pressed >= m_segments.size())
        return;
    if (m_onNavigate)
        m_onNavigate(m_segments.at(*pressed).url);
}
