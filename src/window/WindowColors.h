#pragma once

#include <QColor>
#include <QPalette>

/// The colours the browser window is drawn in, from the palette: the accent
/// is the highlight, the label styles are the text colour at falling
/// opacities.
class WindowColors
{
public:
    static QColor accent(const QPalette &palette) { return palette.color(QPalette::Highlight); }
    static QColor windowBackground(const QPalette &palette)
    {
        return palette.color(QPalette::Window);
    }
    static QColor controlBackground(const QPalette &palette)
    {
        return palette.color(QPalette::Base);
    }
    static QColor primary(const QPalette &palette) { return palette.color(QPalette::WindowText); }
    static QColor secondary(const QPalette &palette) { return withAlpha(primary(palette), 0.55); }
    static QColor tertiary(const QPalette &palette) { return withAlpha(primary(palette), 0.3); }
    static QColor separator(const QPalette &palette) { return withAlpha(primary(palette), 0.15); }

    static QColor withAlpha(QColor color, qreal alpha)
    {
        color.setAlphaF(float(color.alphaF() * alpha));
        return color;
    }

    /// The opaque colour that the colour makes laid over an opaque
    /// background. Tall areas are filled with it in one go: a translucent
    /// fill of more than a few dozen lines is blended on Qt's paint threads,
    /// and the paint waits for them.
    static QColor laidOver(const QColor &color, const QColor &background)
    {
        const float alpha = color.alphaF();
        const auto mix
                = [alpha](float top, float bottom) { return top * alpha + bottom * (1 - alpha); };
        return QColor::fromRgbF(mix(color.redF(), background.redF()),
                                mix(color.greenF(), background.greenF()),
                                mix(color.blueF(), background.blueF()));
    }
};
