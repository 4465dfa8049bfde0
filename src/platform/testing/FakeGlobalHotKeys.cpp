/*
 * Keeps grabbed shortcuts in a list with one entry per shortcut, and logs each grab and ungrab
 * call, including those that fail or change nothing. A grab is checked against general
 * unavailability first, then against the refused shortcuts, and only then stored; a press looks
 * the shortcut up in that same list.
 */
#include "testing/FakeGlobalHotKeys.h"

#include <algorithm>

namespace platform {

Status FakeGlobalHotKeys::grab(const Shortcut &shortcut, Action action)
{
    m_calls.push_back({ Call::Kind::grab, shortcut });
    if (m_unavailable)
        return fail(*m_unavailable);
    for (const auto &[refused, error] : m_refused) {
        if (refused == shortcut)
            return fail(error);
    }
    // A repeated grab replaces the action in place, which keeps the entry unique and its position
    // unchanged.
    for (Entry &entry : m_held) {
        if (entry.shortcut == shortcut) {
            entry.action = std::move(action);
            return {};
        }
    }
    m_held.push_back({ shortcut, std::move(action) });
    return {};
}

void FakeGlobalHotKeys::ungrab(const Shortcut &shortcut)
{
    m_calls.push_back({ Call::Kind::ungrab, shortcut });
    std::erase_if(m_held, [&](const Entry &entry) { return entry.shortcut == shortcut; });
}

bool FakeGlobalHotKeys::press(const Shortcut &shortcut)
{
    for (const Entry &entry : m_held) {
        if (entry.shortcut == shortcut) {
            // Copied because the action may grab or ungrab and so move or destroy the entry;
            // returning right after it means the loop never resumes on a changed list.
            const Action action = entry.action;
            action();
            return true;
        }
    }
    return false;
}

void FakeGlobalHotKeys::refuse(const Shortcut &shortcut, const QString &error)
{
    m_refused.emplace_back(shortcut, error);
}

QList<Shortcut> FakeGlobalHotKeys::held() const
{
    QList<Shortcut> shortcuts;
    for (const Entry &entry : m_held)
        shortcuts.append(entry.shortcut);
    return shortcuts;
}

bool FakeGlobalHotKeys::isHeld(const Shortcut &shortcut) const
{
    return std::any_of(m_held.begin(), m_held.end(),
                       [&](const Entry &entry) { return entry.shortcut == shortcut; });
}

} // namespace platform
