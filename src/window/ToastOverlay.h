#pragma once

#include "ToastCenter.h"

#include <QWidget>

#include <chrono>
#include <memory>

class ToastCard;

namespace platform {
class ClockAnimation;
}

/// Shows the toast center's current toast as a card in the middle of its
/// parent, which it covers whole. It never takes a click: mouse events go to
/// the widgets beneath. The card follows the center at once (shown, changed
/// or hidden); only its scale and opacity are animated on the way in and out,
/// in frames on the main queue.
class ToastOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds transitionDuration{ 220 };

    ToastOverlay(ToastCenter &center, QWidget *parent);
    ~ToastOverlay() override;

    /// The card of the current toast; hidden when there is none.
    const ToastCard &card() const { return *m_card; }
    /// The card of the toast that was dismissed, while it fades out.
    const ToastCard &departingCard() const { return *m_departing; }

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
    std::unique_ptr<platform::ClockAnimation> m_appearance;
    std::unique_ptr<platform::ClockAnimation> m_disappearance;
};
