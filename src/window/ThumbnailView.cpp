/*
 * Draws one item's thumbnail tile and runs the request behind it. Showing the tile, or changing
 * its URL while it is visible, starts loadThumbnail(), which drops the earlier request and image
 * and asks the shared generator. received() stores the answer, or the file icon in its place, and
 * paintEvent() draws that image or else the progress mark. m_task is set only while an answer is
 * awaited; hiding the tile cancels the request but leaves an image that has already arrived.
 */
#include "ThumbnailView.h"

#include "QuickLookCoordinator.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "desktop/Workspace.h"
#include "images/ThumbnailGenerator.h"
#include "rules/ListingRules.h"
#include "windows/Screen.h"

#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kFaintOpacity = 0.04;

void paintProgress(QPainter &painter, const QPointF &centre, const QColor &colour)
{
    // A small still busy mark: eight strokes fading round the circle.
    constexpr int kStrokes = 8;
    constexpr qreal kInner = 3.5;
    constexpr qreal kOuter = 7;
    for (int i = 0; i < kStrokes; ++i) {
        const qreal angle = 2 * M_PI * i / kStrokes;
        QColor stroke = colour;
        // Alpha climbs from a quarter at the first stroke to the full colour at the last: i = 0
        // gives 0.25, i = 2 about 0.46 and i = 7 gives 1. Dividing by kStrokes - 1 is what lets
        // the last one reach 1.
        stroke.setAlphaF(float(colour.alphaF() * (0.25 + 0.75 * i / (kStrokes - 1))));
        painter.setPen(QPen(stroke, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * kInner, centre + direction * kOuter);
    }
}

} // namespace

ThumbnailView::ThumbnailView(QWidget *parent)
    : ThumbnailView(QSizeF(256, 256), Fill::faintPrimary, parent)
{}

ThumbnailView::ThumbnailView(const QSizeF &requestSize, Fill fill, QWidget *parent)
    : QWidget(parent)
    , m_requestSize(requestSize)
    , m_fill(fill)
{}

void ThumbnailView::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    // A hidden tile only notes the URL; showEvent() loads it later.
    if (isVisible())
        loadThumbnail();
}

void ThumbnailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a window is minimised and
    // restored. They are passed over here and in hideEvent(), so the image and a running request
    // survive them.
    if (!event->spontaneous())
        loadThumbnail();
}

void ThumbnailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        cancel();
}

void ThumbnailView::cancel()
{
    if (m_task)
        m_task->cancel();
    // An empty m_task also makes received() drop an answer that is already on its way.
    m_task.reset();
}

void ThumbnailView::loadThumbnail()
{
    cancel();
    m_image.reset();
    update();
    // An empty URL ends here with neither an image nor a request.
    if (m_url.isEmpty())
        return;
    platform::ThumbnailRequest request;
    request.url = m_url;
    request.size = m_requestSize;
    request.scale = platform::Screen::mainBackingScaleFactor();
    request.representationTypes = platform::ThumbnailRequest::Thumbnail;
    // The callback may run after the tile is gone, when the guarded pointer is null. The URL is
    // captured by value so that received() can compare it with the item shown by then.
    const QPointer<ThumbnailView> self(this);
    const QUrl url = m_url;
    // received() ignores an answer while m_task is empty, so answers count only after this
    // assignment.
    m_task = platform::ThumbnailGenerator::shared().generateBestRepresentation(
            request, [self, url](const std::optional<QImage> &image) {
                if (self)
                    self->received(url, image);
            });
}

void ThumbnailView::received(const QUrl &url, const std::optional<QImage> &image)
{
    // Withdrawn requests are not answered; the URL check keeps a late answer
    // from another item out even so.
    if (url != m_url || !m_task)
        return;
    m_task.reset();
    // A missing image and a null one are treated alike: both lead to the file icon.
    if (image && !image->isNull()) {
        m_image = *image;
    } else {
        const qreal scale = platform::Screen::mainBackingScaleFactor();
        QImage icon = platform::Workspace::icon(platform::FileURL::path(url))
                              .pixmap(QSize(kIconSize, kIconSize), scale)
                              .toImage();
        // The ratio makes the image measure in points: 256 pixels at a scale of 2 count as 128 in
        // imageRect().
        icon.setDevicePixelRatio(scale);
        m_image = icon;
    }
    update();
}

FileDragHost ThumbnailView::itemHost(const QUrl &url)
{
    // The lambdas hold their own copy of the URL, so the host does not depend on a tile staying
    // alive.
    return FileDragHost(
            url, [url] { QuickLookCoordinator::shared().toggle(url); },
            [url] { ListingRules::openWithDefaultApplication(url); });
}

QSizeF ThumbnailView::fittedSize(const QSizeF &image, const QSizeF &available)
{
    const qreal w = image.width();
    const qreal h = image.height();
    qreal scale = 1;
    if (w > 0 && h > 0) {
        // An image of 200 × 100 in a space of 112 × 112 has 100 × 100 left after the margins; the
        // factors are 0.5 and 1, and the smaller gives 100 × 50. A space narrower than the margins
        // counts as zero instead of turning the size negative.
        scale = std::min(std::max(available.width() - 2 * kMargin, 0.0) / w,
                         std::max(available.height() - 2 * kMargin, 0.0) / h);
    }
    return QSizeF(w * scale, h * scale);
}

QRectF ThumbnailView::imageRect() const
{
    if (!m_image)
        return {};
    const QSizeF fitted = fittedSize(m_image->deviceIndependentSize(), QSizeF(size()));
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The outline is centred on the path, so the path is moved in by half the pen width, 0.25;
    // otherwise the outer half would fall outside the widget and be clipped.
    tile.addRoundedRect(QRectF(rect()).adjusted(kOutlineWidth / 2, kOutlineWidth / 2,
                                                -kOutlineWidth / 2, -kOutlineWidth / 2),
                        kCornerRadius, kCornerRadius);
    painter.fillPath(
            tile, m_fill == Fill::faintPrimary
                          ? WindowColors::withAlpha(WindowColors::primary(palette()), kFaintOpacity)
                          : WindowColors::controlBackground(palette()));
    painter.setPen(QPen(WindowColors::separator(palette()), kOutlineWidth));
    painter.drawPath(tile);
    if (m_image) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), *m_image);
    } else {
        paintProgress(painter, QRectF(rect()).center(), WindowColors::secondary(palette()));
    }
}
