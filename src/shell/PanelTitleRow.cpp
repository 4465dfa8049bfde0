/*
 * Lays out a close button, a stretch and an optional accessory in one fixed-height row. Clicks on
 * the button are only forwarded as closeRequested(), so hiding the panel is left to whoever
 * connects to it.
 */
#include "PanelTitleRow.h"

#include "WindowColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

PanelTitleRow::PanelTitleRow(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kLeadingInset, 0, 0, 0);
    m_layout->setSpacing(0);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setFixedSize(kCloseButtonSide, kCloseButtonSide);
    m_close->setAutoRaise(true);
    // Clicking the button must not take the keyboard focus from another widget.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::ArrowCursor);
    // A radius of half the side, 12 / 2 = 6, makes the button a circle.
    m_close->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }"
                           "QToolButton:hover { background: #ff5f57; }")
                    .arg(kCloseButtonSide / 2)
                    .arg(WindowColors::tertiary(palette()).name(QColor::HexArgb)));
    connect(m_close, &QToolButton::clicked, this, &PanelTitleRow::closeRequested);
    m_layout->addWidget(m_close, 0, Qt::AlignVCenter);
    // Added before any accessory, so that a widget appended later is pushed to the trailing end.
    m_layout->addStretch(1);
}

void PanelTitleRow::setAccessory(QWidget *accessory)
{
    // Without this check, setting the current accessory again would delete it and then add the
    // dangling pointer.
    if (m_accessory == accessory)
        return;
    delete m_accessory;
    m_accessory = accessory;
    if (accessory)
        m_layout->addWidget(accessory, 0, Qt::AlignVCenter);
}

void PanelTitleRow::paintEvent(QPaintEvent *)
{
    // The row is part of the window's surface, as a transparent title bar
    // over the window background is.
    QPainter painter(this);
    painter.fillRect(rect(), WindowColors::windowBackground(palette()));
}
