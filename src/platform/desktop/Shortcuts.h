#pragma once

#include "core/Result.h"
#include "desktop/Shortcut.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class UserDefaults;

/// Named global shortcuts. Each name has a default; the user's own choice
/// for a name is kept in the user defaults under a key of its own, derived
/// from the name, and a choice of no shortcut at all is kept as such. An
/// action registered for a name is held by the desktop's global hot-key
/// service for the name's current shortcut, and follows every change of
/// it: the old keys are given back before the new ones are taken.
///
/// Main thread only.
class Shortcuts : public QObject
{
    Q_OBJECT

public:
    /// A shortcut's name, made once and carrying its default.
    struct Name
    {
        QString rawValue;
        std::optional<Shortcut> defaultShortcut;
        bool operator==(const Name &other) const { return rawValue == other.rawValue; }
    };

    /// The names' shortcuts in the standard user defaults, held by the
    /// desktop's hot-key service (or the test double in its place).
    static Shortcuts &shared();

    explicit Shortcuts(UserDefaults &defaults, QObject *parent = nullptr);
    ~Shortcuts() override;

    /// The user-defaults key the name's shortcut is kept under.
    static QString userDefaultsKey(const QString &name);

    /// The name's shortcut: the user's choice, else the default; none when
    /// the user cleared it.
    std::optional<Shortcut> shortcut(const Name &name) const;
    /// Stores the user's choice (none clears the shortcut) and moves a
    /// registered action to it. A failure when the choice could not be
    /// stored, or when the desktop would not give the new keys (the choice
    /// stays stored; the action then waits for keys it can have).
    Status setShortcut(const std::optional<Shortcut> &shortcut, const Name &name);
    /// Forgets the user's choices, so that the names have their defaults
    /// again.
    void reset(const QList<Name> &names);

    /// Calls the action on every press of the name's shortcut in any
    /// application, for as long as the context lives (when one is given):
    /// the keys go back when it is destroyed. A second registration for the
    /// name replaces the first. A failure
    /// when the desktop would not give the keys (the registration stays and
    /// takes the keys when the shortcut changes).
    Status onKeyDown(const Name &name, std::function<void()> action,
                     const QObject *context = nullptr);
    /// Gives the name's keys back and forgets its action.
    void removeHandler(const Name &name);

    /// While paused, no shortcut is held, so that a recorder can take the
    /// keys of the current shortcut too. Pauses nest.
    void pause();
    void resume();
    bool isPaused() const { return m_pauses > 0; }

    /// The shortcut held for the name right now, if any.
    std::optional<Shortcut> heldShortcut(const QString &name) const;

Q_SIGNALS:
    /// The name's shortcut changed (set, cleared or reset).
    void shortcutChanged(const QString &name);

private:
    struct Registration
    {
        Name name;
        std::function<void()> action;
        /// Removes the registration when the context is destroyed.
        QMetaObject::Connection contextGone;
        std::optional<Shortcut> held;
    };

    Status hold(Registration &registration);
    void release(Registration &registration);
    Status refresh(const QString &name);
    void forget(const QString &name);

    UserDefaults &m_defaults;
    std::map<QString, Registration> m_registrations;
    int m_pauses{ 0 };
};

} // namespace platform
