#pragma once

#include <QWidget>

class QLabel;
class TruncatedLabel;

/// One labelled fact of an item: the label right-aligned in a 72-point
/// column in the secondary colour, then the value on up to three lines,
/// truncated in the middle.
class MetadataRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLabelWidth = 72;
    static constexpr int kSpacing = 6;
    static constexpr int kTextSize = 11;
    static constexpr int kMaximumLines = 3;

    MetadataRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    TruncatedLabel *value() const { return m_value; }

private:
    QLabel *m_label{ nullptr };
    TruncatedLabel *m_value{ nullptr };
};
