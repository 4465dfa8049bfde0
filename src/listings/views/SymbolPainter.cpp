#include "views/SymbolPainter.h"

#include "desktop/Symbols.h"

#include <QPainter>
#include <QPixmap>

void SymbolPainter::paint(QPainter &painter, const QString &symbol, const QRect &rect,
                          const QColor &color)
{
    if (rect.isEmpty())
        return;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = platform::Symbols::icon(symbol).pixmap(rect.size(), scale);
    if (pixmap.isNull())
        return;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    const QSizeF size = pixmap.deviceIndependentSize();
    const QPointF origin(rect.x() + (rect.width() - size.width()) / 2,
                         rect.y() + (rect.height() - size.height()) / 2);
    painter.drawPixmap(origin, pixmap);
}
