/*
 * Keeps the user's choice for each named shortcut in the defaults and the matching key grabs in
 * step with it. A registration ties a name to its action and remembers the shortcut actually
 * grabbed, which may differ from the stored one while paused, after a refusal or during a change.
 * Every change follows the same path: write the setting, release the old grab, then grab what the
 * setting now says.
 */
#include "desktop/Shortcuts.h"

#include "core/Log.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"
#include "desktop/GlobalHotKeys.h"
#include "settings/UserDefaults.h"

namespace platform {

Shortcuts &Shortcuts::shared()
{
    return SharedInstance<Shortcuts>::get([] { return new Shortcuts(UserDefaults::standard()); });
}

Shortcuts::Shortcuts(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{}

Shortcuts::~Shortcuts()
{
    for (auto &[name, registration] : m_registrations)
        release(registration);
}

QString Shortcuts::userDefaultsKey(const QString &name)
{
    // Saved choices are found by this prefix, so changing it would lose them.
    return QStringLiteral("globalShortcut_") + name;
}

std::optional<Shortcut> Shortcuts::shortcut(const Name &name) const
{
    const QString key = userDefaultsKey(name.rawValue);
    if (!m_defaults.contains(key))
        return name.defaultShortcut;
    // A stored false is the user's choice of no shortcut; anything that is
    // not a shortcut reads the same way rather than bringing back a default
    // the user had replaced.
    return Shortcut::fromStored(m_defaults.object(key));
}

Status Shortcuts::setShortcut(const std::optional<Shortcut> &shortcut, const Name &name)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // The write comes before the refresh because hold reads the shortcut back from the defaults.
    // If both fail, the write error is the one returned.
    const Status stored = m_defaults.set(userDefaultsKey(name.rawValue),
                                         shortcut ? shortcut->toStored() : QVariant(false));
    const Status held = refresh(name.rawValue);
    Q_EMIT shortcutChanged(name.rawValue);
    if (!stored)
        return stored;
    return held;
}

void Shortcuts::reset(const QList<Name> &names)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    for (const Name &name : names) {
        // The default holds for this run either way; a failed write only
        // brings the old choice back at the next start, so it is logged.
        if (const Status removed = m_defaults.remove(userDefaultsKey(name.rawValue)); !removed)
            log(QStringLiteral("[Quaddle] resetting the shortcut %1 failed: %2")
                        .arg(name.rawValue, removed.error()));
        // A name whose default another application holds keeps its
        // registration; the failure was reported when it was registered.
        static_cast<void>(refresh(name.rawValue));
        Q_EMIT shortcutChanged(name.rawValue);
    }
}

Status Shortcuts::onKeyDown(const Name &name, std::function<void()> action, const QObject *context)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // A name has one handler: the earlier one loses its grab and its context connection before the
    // new one is entered.
    removeHandler(name);
    Registration &registration = m_registrations[name.rawValue];
    registration.name = name;
    registration.action = std::move(action);
    if (context) {
        registration.contextGone = connect(context, &QObject::destroyed, this,
                                           [this, raw = name.rawValue] { forget(raw); });
    }
    // The registration stays even when the grab fails, so a later change of shortcut or a resume
    // tries again.
    return hold(registration);
}

void Shortcuts::removeHandler(const Name &name)
{
    forget(name.rawValue);
}

void Shortcuts::forget(const QString &name)
{
    const auto found = m_registrations.find(name);
    if (found == m_registrations.end())
        return;
    // Without a context this connection is empty and disconnecting it does nothing.
    disconnect(found->second.contextGone);
    release(found->second);
    m_registrations.erase(found);
}

void Shortcuts::pause()
{
    // Pauses nest: two calls take the count from 0 to 2 and only the first releases. The first
    // resume leaves 1 and changes nothing; the second reaches 0 and grabs again.
    if (m_pauses++ > 0)
        return;
    for (auto &[name, registration] : m_registrations)
        release(registration);
}

void Shortcuts::resume()
{
    // A resume without a matching pause is ignored, so the count cannot fall below zero.
    if (m_pauses == 0 || --m_pauses > 0)
        return;
    for (auto &[name, registration] : m_registrations)
        static_cast<void>(hold(registration));
}

// None means either no handler or a handler whose keys are not grabbed at the moment.
std::optional<Shortcut> Shortcuts::heldShortcut(const QString &name) const
{
    const auto found = m_registrations.find(name);
    return found == m_registrations.end() ? std::nullopt : found->second.held;
}

// Expects a registration that holds nothing. Being paused or having no shortcut counts as success;
// resume or the next refresh takes the grab up later.
Status Shortcuts::hold(Registration &registration)
{
    if (isPaused())
        return {};
    const std::optional<Shortcut> wanted = shortcut(registration.name);
    if (!wanted)
        return {};
    const QString name = registration.name.rawValue;
    // The callback keeps the name, not the registration, and looks it up at each press, since the
    // handler may have been replaced or removed by then.
    const Status grabbed = GlobalHotKeys::current().grab(*wanted, [this, name] {
        const auto found = m_registrations.find(name);
        if (found == m_registrations.end())
            return;
        // A copy: the action may register again and replace itself.
        const auto action = found->second.action;
        action();
    });
    if (grabbed)
        registration.held = wanted;
    return grabbed;
}

void Shortcuts::release(Registration &registration)
{
    if (!registration.held)
        return;
    // The remembered shortcut is ungrabbed, not the stored one: when Ctrl+A changes to Ctrl+B, the
    // defaults already say Ctrl+B here.
    GlobalHotKeys::current().ungrab(*registration.held);
    registration.held.reset();
}

Status Shortcuts::refresh(const QString &name)
{
    const auto found = m_registrations.find(name);
    if (found == m_registrations.end())
        return {};
    release(found->second);
    return hold(found->second);
}

} // namespace platform
