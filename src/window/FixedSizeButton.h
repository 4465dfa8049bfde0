#pragma once

#include <QPushButton>
#include <QSizeF>

/// A push button that always asks its layout for the one size it was made
/// with, whatever its image or title would need.
class FixedSizeButton : public QPushButton
{
    Q_OBJECT

public:
    FixedSizeButton(qreal width, qreal height, QWidget *parent = nullptr);

    QSizeF fixedSize() const { return m_fixedSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSizeF m_fixedSize;
};
