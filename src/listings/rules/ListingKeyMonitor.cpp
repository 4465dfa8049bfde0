/*
 * Wraps a yes-or-no key handler as a local key-down monitor and keeps the token needed to take it
 * out again.
 */
#include "rules/ListingKeyMonitor.h"

void ListingKeyMonitor::install(const QObject *owner, Handler handleKey)
{
    remove();
    m_token = platform::EventMonitors::addLocalKeyDownMonitor(
            [handleKey = std::move(handleKey)](
                    const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                if (handleKey(event))
                    return std::nullopt;
                return event;
            },
            owner);
}

void ListingKeyMonitor::remove()
{
    if (m_token)
        platform::EventMonitors::removeMonitor(*m_token);
    // Cleared so that a second call, such as the destructor's, does not remove the same monitor
    // twice.
    m_token.reset();
}
