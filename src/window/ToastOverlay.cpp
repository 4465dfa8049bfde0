/*
 * Mirrors the center's current toast onto two stacked cards, one for the toast on show and one for
 * the toast fading out. The constructor subscribes present() to the center and calls it once for a
 * toast that is already there. present() then starts one of two animations, whose callbacks set a
 * card's presence.
 */
#include "ToastOverlay.h"

#include "ToastCard.h"
#include "core/ClockAnimation.h"

#include <QEvent>

ToastOverlay::ToastOverlay(ToastCenter &center, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_card(new ToastCard(this))
    , m_departing(new ToastCard(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_card->hide();
    m_departing->hide();
    m_departing->stackUnder(m_card);

    // The callbacks hold bare card pointers. As members, the animations are destroyed before the
    // QWidget base deletes the cards.
    m_appearance = std::make_unique<platform::ClockAnimation>(
            [card = m_card](qreal value) { card->setPresence(value); });
    m_disappearance = std::make_unique<platform::ClockAnimation>(
            [departing = m_departing](qreal value) { departing->setPresence(value); });

    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    raise();
    // A child made after its window is on screen stays hidden unless shown.
    if (parent)
        show();
    connect(&m_center, &ToastCenter::currentChanged, this, &ToastOverlay::present);
    present(m_center.current());
}

ToastOverlay::~ToastOverlay() = default;

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A widget added to the parent later would stack above the overlay.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::resizeEvent(QResizeEvent *event)
{
    centreCards();
    QWidget::resizeEvent(event);
}

void ToastOverlay::centreCards()
{
    // An 800 by 600 overlay puts the card at 300, 225.
    const QRect frame(
            QPoint((width() - ToastCard::cardWidth) / 2, (height() - ToastCard::cardHeight) / 2),
            QSize(ToastCard::cardWidth, ToastCard::cardHeight));
    m_card->setGeometry(frame);
    m_departing->setGeometry(frame);
}

void ToastOverlay::present(const std::optional<ToastCenter::Toast> &toast)
{
    if (toast) {
        // isHidden() reports the card's own flag, so a parent not yet on screen does not count. A
        // toast that replaces another changes the content and leaves the presence alone.
        const bool appearing = m_card->isHidden();
        m_card->setToast(*toast);
        if (appearing) {
            m_card->setPresence(0);
            m_card->show();
            m_appearance->start(0, 1, transitionDuration);
        }
        return;
    }
    if (m_card->isHidden())
        return;
    m_appearance->stop();
    // The departing card takes over the presence reached so far: a toast dismissed at 0.4 fades
    // from 0.4, without a jump to 1.
    m_departing->setToast(m_card->toast());
    m_departing->setPresence(m_card->presence());
    m_departing->show();
    m_card->hide();
    m_card->setToast(std::nullopt);
    m_disappearance->start(m_departing->presence(), 0, transitionDuration,
                           [departing = m_departing] { departing->hide(); });
}
