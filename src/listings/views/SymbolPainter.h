#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

/// Draws an SF Symbols name in one colour, as symbols take the colour of the
/// text around them.
class SymbolPainter
{
public:
    SymbolPainter() = delete;

    static void paint(QPainter &painter, const QString &symbol, const QRect &rect,
                      const QColor &color);
};
