#pragma once

#include "desktop/GlobalHotKeys.h"
#include "x11/X11Connection.h"

#include <QHash>
#include <QList>

#include <map>
#include <utility>

namespace platform {

/// Global shortcuts as passive key grabs on the root window: the X server
/// hands the key to this client whichever window has the focus. A grab is
/// made for every combination of the lock keys (Caps Lock, Num Lock,
/// Scroll Lock) with the shortcut's modifiers, since the server matches the
/// modifier state exactly and the locks are part of it.
class X11HotKeys final : public GlobalHotKeys
{
public:
    explicit X11HotKeys(X11Connection &connection);
    ~X11HotKeys() override;

    Status grab(const Shortcut &shortcut, Action action) override;
    void ungrab(const Shortcut &shortcut) override;

    /// The X key symbol of a virtual key code; 0 for a key without one.
    static quint32 keySymbol(quint16 keyCode);

    /// The X modifier mask of the shortcut's modifiers, as this server's
    /// modifier map places Alt and Super (0 when a modifier has no place).
    quint16 modifierMask(quint64 modifiers);

private:
    struct Grab
    {
        QList<quint8> keycodes;
        quint16 modifiers{ 0 };
        /// The modifier masks taken, lock variants included, as the map was
        /// then: given back as they were taken, whatever the map is later.
        QList<quint16> masks;
        Action action;
    };
    struct ModifierMap
    {
        quint16 alt{ 0 };
        quint16 super{ 0 };
        quint16 numLock{ 0 };
        quint16 scrollLock{ 0 };
    };

    using Key = std::pair<quint16, quint64>;

    ModifierMap readModifierMap();
    QList<quint16> lockVariants(const ModifierMap &map, quint16 modifiers) const;
    void ungrabKeys(const QList<quint8> &keycodes, const QList<quint16> &masks);
    bool handleEvent(const xcb_generic_event_t &event);

    X11Connection &m_connection;
    quint64 m_handler{ 0 };
    std::map<Key, Grab> m_grabs;
    ModifierMap m_map;
    /// The time of each key's last release, to tell the server's repeated
    /// presses of a held key (a release and a press at the same time) from
    /// new ones.
    QHash<quint8, quint32> m_lastRelease;
};

} // namespace platform
