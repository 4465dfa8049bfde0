/*
 * Renders named symbols in a single colour, either as a finished pixmap or as an icon that draws
 * itself on demand. Both ways end in SymbolPainter::paint(), with drawn() preparing the
 * transparent pixmap where one is needed. The icon's engine paints straight onto a given painter,
 * or answers pixmap requests from a small cache of its own.
 */
#include "SymbolImage.h"

#include "views/SymbolPainter.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace {

QPixmap drawn(const QString &symbol, const QSize &size, const QColor &color, qreal ratio)
{
    // The pixmap is allocated in device pixels but painted in logical ones: 16 × 16 at a ratio of
    // 2 gives 32 × 32 pixels, while the rectangle below stays 16 × 16.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolPainter::paint(painter, symbol, QRect(QPoint(0, 0), size), color);
    return pixmap;
}

QColor forMode(QColor color, QIcon::Mode mode)
{
    // The fade multiplies the colour's own alpha, so 0.75 becomes about 0.26 when disabled; the
    // other modes keep the colour as it is.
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
        // A button asks at every paint, and the answer is always the same.
        const Key key{ size, int(mode), scale };
        if (const auto found = m_drawn.constFind(key); found != m_drawn.constEnd())
            return *found;
        // A full cache is emptied as a whole before the ninth entry goes in, so it stays at eight
        // pixmaps or fewer.
        if (m_drawn.size() >= kKept)
            m_drawn.clear();
        return *m_drawn.insert(key, drawn(m_symbol, size, forMode(m_color, mode), scale));
    }
    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    // Symbol and colour are fixed for an engine, so they need no place in the key. Equality and
    // hash must cover the same fields, or lookups would miss.
    struct Key
    {
        QSize size;
        int mode{ 0 };
        qreal scale{ 1 };
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.mode, key.scale);
        }
    };
    /// The sizes and modes an icon is drawn in are few.
    static constexpr qsizetype kKept = 8;

    QString m_symbol;
    QColor m_color;
    QHash<Key, QPixmap> m_drawn;
};

} // namespace

QPixmap SymbolImage::pixmap(const QString &symbol, int points, const QColor &color,
                            qreal devicePixelRatio)
{
    return drawn(symbol, QSize(points, points), color, devicePixelRatio);
}

QIcon SymbolImage::icon(const QString &symbol, const QColor &color)
{
    // The icon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol, color));
}
