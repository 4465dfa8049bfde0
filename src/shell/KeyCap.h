#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>
#include <tuple>

/// One key cap of the global shortcut in the title-bar menu: a character on
/// a small raised rounded key.
class KeyCap : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 22;
    static constexpr int kMinimumWidth = 22;
    static constexpr int kHorizontalInset = 4;
    static constexpr qreal kCornerRadius = 5;
    static constexpr qreal kTextSize = 12;
    static constexpr qreal kBorderWidth = 0.5;
    static constexpr qreal kBorderOpacity = 0.18;
    static constexpr qreal kShadowOpacity = 0.12;
    static constexpr qreal kShadowOffset = 0.5;

    explicit KeyCap(QString label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    QPixmap drawn(qreal pixelRatio) const;

    QString m_label;
    /// The size for the label in the current font, measured when first
    /// asked after a change of the font.
    mutable std::optional<QSize> m_sizeHint;
    /// The cap as last drawn, and the size, pixel ratio and colours it was
    /// drawn for: every showing of the title row paints the same caps.
    QPixmap m_drawn;
    std::optional<std::tuple<QSize, qreal, QRgb, QRgb>> m_drawnFor;
};
