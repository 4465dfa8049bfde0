#pragma once

#include "ToastCenter.h"

#include <QWidget>

#include <chrono>

class QVariantAnimation;
class ToastCard;

/// Shows the toast center's current toast as a card in the middle of its
/// parent, which it covers whole. It never takes a click: mouse events go to
/// the widgets beneath. The card follows the center at once (shown, changed
/// or hidden); only its scale and opacity are animated on the way in and out.
class ToastOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds transitionDuration{ 220 };

    ToastOverlay(ToastCenter &center, QWidget *parent);

    /// The card of the current toast; hidden when there is none.
    const ToastCard &card() const { return *m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(const std::optional<ToastCenter::Toast> &toast);
    void centreCards();

    ToastCenter &m_center;
    ToastCard *m_card{ nullptr };
    /// Plays the disappearance of the card that was dismissed, so that the
    /// card itself can follow the center at once.
    ToastCard *m_departing{ nullptr };
    QVariantAnimation *m_appearance{ nullptr };
    QVariantAnimation *m_disappearance{ nullptr };
};
