/*
 * Builds a label and a value side by side in the constructor; later changes go through the label()
 * and value() accessors.
 */
#include "MetadataRow.h"

#include "TruncatedLabel.h"
#include "WindowColors.h"
#include "windows/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>

MetadataRow::MetadataRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    const QFont font = platform::Fonts::sized(this->font(), kTextSize);
    m_label = new QLabel(label, this);
    m_label->setFont(font);
    // The fixed width makes the values of rows stacked in a column start at the same place,
    // whatever the length of their labels.
    m_label->setFixedWidth(kLabelWidth);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QPalette secondary = m_label->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_label->setPalette(secondary);

    m_value = new TruncatedLabel(kMaximumLines, this);
    m_value->setFont(font);
    m_value->setText(value);
    // Only the horizontal policy is replaced, so that the value takes the remaining width; the
    // vertical policy the label came with is kept.
    m_value->setSizePolicy(QSizePolicy::Expanding, m_value->sizePolicy().verticalPolicy());

    // The first lines share one baseline: both start at the top in the
    // same font.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_label, 0, Qt::AlignTop);
    layout->addWidget(m_value, 1, Qt::AlignTop);
}
