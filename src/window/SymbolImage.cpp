#include "SymbolImage.h"

#include "desktop/Symbols.h"

#include <QIconEngine>
#include <QPainter>

namespace {

QPixmap tinted(const QIcon &icon, const QSize &size, const QColor &color, qreal ratio)
{
    QPixmap pixmap = icon.pixmap(size, ratio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

/// Tints the theme's drawing at whatever size it is asked for.
class TintedEngine : public QIconEngine
{
public:
    TintedEngine(QIcon icon, QColor color)
        : m_icon(std::move(icon))
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.35f);
        painter->drawPixmap(rect, tinted(m_icon, rect.size(), color, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.35f);
        return tinted(m_icon, size, color, scale);
    }
    QIconEngine *clone() const override { return new TintedEngine(m_icon, m_color); }

private:
    QIcon m_icon;
    QColor m_color;
};

} // namespace

QPixmap SymbolImage::pixmap(const QString &symbol, int points, const QColor &color,
                            qreal devicePixelRatio)
{
    return tinted(platform::Symbols::icon(symbol), QSize(points, points), color, devicePixelRatio);
}

QIcon SymbolImage::icon(const QString &symbol, const QColor &color)
{
    return QIcon(new TintedEngine(platform::Symbols::icon(symbol), color));
}
