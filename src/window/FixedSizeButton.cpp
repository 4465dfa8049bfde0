/*
 * Rounds the size given at construction to whole pixels, 24.5 becoming 25, and reports it as
 * preferred and minimum size alike.
 */
#include "FixedSizeButton.h"

#include <cmath>

FixedSizeButton::FixedSizeButton(qreal width, qreal height, QWidget *parent)
    : QPushButton(parent)
    , m_fixedSize(width, height)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FixedSizeButton::sizeHint() const
{
    return QSize(int(std::lround(m_fixedSize.width())), int(std::lround(m_fixedSize.height())));
}

QSize FixedSizeButton::minimumSizeHint() const
{
    return sizeHint();
}
