#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

/// A symbol drawn in one colour, as symbols take the colour of the text
/// around them.
class SymbolImage
{
public:
    SymbolImage() = delete;

    /// The symbol in the colour, `points` on a side, at the scale.
    static QPixmap pixmap(const QString &symbol, int points, const QColor &color,
                          qreal devicePixelRatio);
    /// An icon of the symbol in the colour, at every size asked of it.
    static QIcon icon(const QString &symbol, const QColor &color);
};
