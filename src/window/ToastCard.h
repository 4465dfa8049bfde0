#pragma once

#include "ToastCenter.h"

#include <QStringList>
#include <QWidget>

#include <optional>

/// The card of one toast: its symbol in the accent colour above its message
/// of at most three lines, on a rounded translucent card with a shadow. The
/// card draws itself at a presence between 0 (scaled to 0.92 about its
/// centre and transparent) and 1 (in place), which the overlay animates.
class ToastCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 200;
    static constexpr int cardHeight = 150;
    static constexpr qreal cornerRadius = 16;
    static constexpr qreal borderWidth = 0.5;
    static constexpr qreal borderOpacity = 0.08;
    static constexpr int symbolSize = 56;
    static constexpr int textSize = 12;
    static constexpr int spacing = 12;
    static constexpr int textInset = 14;
    static constexpr int verticalInset = 18;
    static constexpr int maximumLines = 3;
    static constexpr qreal hiddenScale = 0.92;

    explicit ToastCard(QWidget *parent = nullptr);

    const std::optional<ToastCenter::Toast> &toast() const { return m_toast; }
    void setToast(const std::optional<ToastCenter::Toast> &toast);

    /// The message as it is drawn: wrapped within the card onto at most three
    /// lines, the third cut short with an ellipsis when more would follow.
    const QStringList &lines() const { return m_lines; }

    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont textFont() const;
    void layOutText();

    std::optional<ToastCenter::Toast> m_toast;
    QStringList m_lines;
    qreal m_presence{ 1 };
};
