#include "SymbolImage.h"

#include "views/SymbolPainter.h"

#include <QIconEngine>
#include <QPainter>

namespace {

QPixmap drawn(const QString &symbol, const QSize &size, const QColor &color, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolPainter::paint(painter, symbol, QRect(QPoint(0, 0), size), color);
    return pixmap;
}

QColor forMode(QColor color, QIcon::Mode mode)
{
    if (mode == QIcon::Disabled)
        color.setAlphaF(color.alphaF() * 0.35f);
    return color;
}

/// Draws the symbol in its colour at whatever size it is asked for.
class SymbolEngine : public QIconEngine
{
public:
    SymbolEngine(QString symbol, QColor color)
        : m_symbol(std::move(symbol))
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        SymbolPainter::paint(*painter, m_symbol, rect, forMode(m_color, mode));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return drawn(m_symbol, size, forMode(m_color, mode), scale);
    }
    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    QString m_symbol;
    QColor m_color;
};

} // namespace

QPixmap SymbolImage::pixmap(const QString &symbol, int points, const QColor &color,
                            qreal devicePixelRatio)
{
    return drawn(symbol, QSize(points, points), color, devicePixelRatio);
}

QIcon SymbolImage::icon(const QString &symbol, const QColor &color)
{
    return QIcon(new SymbolEngine(symbol, color));
}
