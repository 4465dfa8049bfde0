#pragma once

#include "core/BackgroundWork.h"
#include "dragdrop/FileDragHost.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

/// The tile that shows an item's thumbnail: a rounded, faintly filled and
/// outlined rectangle with the thumbnail scaled to fit it less 6 points on
/// every side (small images are scaled up), or a progress mark while it is
/// made. An item without a thumbnail shows its file icon at 128 points.
/// The tile shows only the answer for the item it shows now: changing the
/// item or leaving the screen withdraws the request under way, and an
/// answer for an earlier item is never drawn.
class ThumbnailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kOutlineWidth = 0.5;
    static constexpr qreal kMargin = 6;
    static constexpr int kIconSize = 128;

    /// The inspector's tile, asking for 256 × 256 points.
    explicit ThumbnailView(QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    /// Shows another item; the same item keeps its image.
    void setUrl(const QUrl &url);

    /// The thumbnail or icon shown; none while the progress mark shows.
    const std::optional<QImage> &image() const { return m_image; }
    /// Where the image is drawn in the tile.
    QRectF imageRect() const;
    QSizeF requestSize() const { return m_requestSize; }

    /// The drag host a tile of the item sits in: it drags the item alone, a
    /// click shows it in Quick Look and a double click opens it with its
    /// default application, a folder too (the browser stays where it is).
    static FileDragHost itemHost(const QUrl &url);

    /// The image's size, w × h points, scaled by the smaller of what the
    /// available size less 12 points allows in either direction; unscaled
    /// when the image has no area.
    static QSizeF fittedSize(const QSizeF &image, const QSizeF &available);

protected:
    enum class Fill { faintPrimary, controlBackground };
    ThumbnailView(const QSizeF &requestSize, Fill fill, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadThumbnail();
    void cancel();
    void received(const QUrl &url, const std::optional<QImage> &image);

    QUrl m_url;
    QSizeF m_requestSize;
    Fill m_fill{ Fill::faintPrimary };
    std::optional<QImage> m_image;
    std::optional<platform::CancellationToken> m_task;
};
