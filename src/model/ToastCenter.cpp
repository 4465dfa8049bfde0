/*
 * Holds at most one toast: show() replaces the current one, announces it and schedules its removal
 * on the main queue.
 */
#include "ToastCenter.h"

#include "core/MainQueue.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"

#include <QPointer>

ToastCenter::ToastCenter(QObject *parent)
    : QObject(parent)
{}

ToastCenter::~ToastCenter()
{
    if (m_dismissWork)
        m_dismissWork->cancel();
}

ToastCenter &ToastCenter::shared()
{
    return platform::SharedInstance<ToastCenter>::get([] { return new ToastCenter; });
}

void ToastCenter::setCurrent(const std::optional<Toast> &toast)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_current = toast;
    Q_EMIT currentChanged(m_current);
}

void ToastCenter::show(const QString &message, const QString &icon)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    setCurrent(Toast{ QUuid::createUuid(), icon, message });
    // Otherwise the former toast's timer would clear the new one too early.
    if (m_dismissWork)
        m_dismissWork->cancel();
    // The queued work may run after the center is gone; the guarded pointer is then null and
    // nothing happens.
    QPointer<ToastCenter> self(this);
    m_dismissWork = platform::WorkItem::make([self] {
        if (self)
            self->setCurrent(std::nullopt);
    });
    platform::MainQueue::asyncAfter(displayDuration, m_dismissWork);
}
