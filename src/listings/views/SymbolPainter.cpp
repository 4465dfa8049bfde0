#include "views/SymbolPainter.h"

#include "desktop/Symbols.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

void SymbolPainter::paint(QPainter &painter, const QString &symbol, const QRect &rect,
                          const QColor &color)
{
    if (rect.isEmpty())
        return;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Every chevron of a listing and every toolbar symbol is painted again
    // at each showing: the tinted symbol is looked up in the icon theme,
    // copied and tinted once for its size and colour.
    const QString key = QStringLiteral("quaddle-symbol/%1/%2x%3@%4/%5")
                                .arg(symbol)
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(scale)
                                .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = platform::Symbols::icon(symbol).pixmap(rect.size(), scale);
        if (pixmap.isNull())
            return;
        {
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), color);
        }
        QPixmapCache::insert(key, pixmap);
    }
    const QSizeF size = pixmap.deviceIndependentSize();
    const QPointF origin(rect.x() + (rect.width() - size.width()) / 2,
                         rect.y() + (rect.height() - size.height()) / 2);
    painter.drawPixmap(origin, pixmap);
}
