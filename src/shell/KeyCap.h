#pragma once

#include <QWidget>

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

private:
    QFont labelFont() const;

    QString m_label;
};
