/*
 * Takes global shortcuts by grabbing their keys on the root window, and runs the stored action
 * when a matching key press arrives through the connection's event handlers. A grab turns a key
 * code into an X symbol, the symbol into keycodes and the modifiers into a mask, then asks for
 * every combination with the lock keys, since X matches modifiers exactly. The modifier map read
 * for the latest new grab is kept and also used to interpret incoming events. The connection must
 * outlive this object, whose destructor still uses it.
 */
#include "x11/X11HotKeys.h"

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Pairs a key code with the symbol its key gives without Shift, so letters stand as lower case:
// KeyCode::a gives 0x61. Symbols are the fixed step in between, as the keycodes that produce them
// depend on the keyboard.
struct SymbolRow
{
    quint16 code;
    quint32 symbol;
};

// The X key symbols (X11/keysymdef.h) of the keys a shortcut can use.
constexpr SymbolRow keySymbols[]{
    { KeyCode::a, 0x61 },
    { KeyCode::b, 0x62 },
    { KeyCode::c, 0x63 },
    { KeyCode::d, 0x64 },
    { KeyCode::e, 0x65 },
    { KeyCode::f, 0x66 },
    { KeyCode::g, 0x67 },
    { KeyCode::h, 0x68 },
    { KeyCode::i, 0x69 },
    { KeyCode::j, 0x6a },
    { KeyCode::k, 0x6b },
    { KeyCode::l, 0x6c },
    { KeyCode::m, 0x6d },
    { KeyCode::n, 0x6e },
    { KeyCode::o, 0x6f },
    { KeyCode::p, 0x70 },
    { KeyCode::q, 0x71 },
    { KeyCode::r, 0x72 },
    { KeyCode::s, 0x73 },
    { KeyCode::t, 0x74 },
    { KeyCode::u, 0x75 },
    { KeyCode::v, 0x76 },
    { KeyCode::w, 0x77 },
    { KeyCode::x, 0x78 },
    { KeyCode::y, 0x79 },
    { KeyCode::z, 0x7a },
    { KeyCode::digit0, 0x30 },
    { KeyCode::digit1, 0x31 },
    { KeyCode::digit2, 0x32 },
    { KeyCode::digit3, 0x33 },
    { KeyCode::digit4, 0x34 },
    { KeyCode::digit5, 0x35 },
    { KeyCode::digit6, 0x36 },
    { KeyCode::digit7, 0x37 },
    { KeyCode::digit8, 0x38 },
    { KeyCode::digit9, 0x39 },
    { KeyCode::minus, 0x2d },
    { KeyCode::equal, 0x3d },
    { KeyCode::leftBracket, 0x5b },
    { KeyCode::rightBracket, 0x5d },
    { KeyCode::backslash, 0x5c },
    { KeyCode::semicolon, 0x3b },
    { KeyCode::quote, 0x27 },
    { KeyCode::comma, 0x2c },
    { KeyCode::period, 0x2e },
    { KeyCode::slash, 0x2f },
    { KeyCode::grave, 0x60 },
    { KeyCode::returnKey, 0xff0d },
    { KeyCode::tab, 0xff09 },
    { KeyCode::space, 0x20 },
    { KeyCode::deleteKey, 0xff08 },
    { KeyCode::escape, 0xff1b },
    { KeyCode::forwardDelete, 0xffff },
    { KeyCode::home, 0xff50 },
    { KeyCode::end, 0xff57 },
    { KeyCode::pageUp, 0xff55 },
    { KeyCode::pageDown, 0xff56 },
    { KeyCode::leftArrow, 0xff51 },
    { KeyCode::upArrow, 0xff52 },
    { KeyCode::rightArrow, 0xff53 },
    { KeyCode::downArrow, 0xff54 },
    { KeyCode::f1, 0xffbe },
    { KeyCode::f2, 0xffbf },
    { KeyCode::f3, 0xffc0 },
    { KeyCode::f4, 0xffc1 },
    { KeyCode::f5, 0xffc2 },
    { KeyCode::f6, 0xffc3 },
    { KeyCode::f7, 0xffc4 },
    { KeyCode::f8, 0xffc5 },
    { KeyCode::f9, 0xffc6 },
    { KeyCode::f10, 0xffc7 },
    { KeyCode::f11, 0xffc8 },
    { KeyCode::f12, 0xffc9 },
    { KeyCode::keypad0, 0xffb0 },
    { KeyCode::keypad1, 0xffb1 },
    { KeyCode::keypad2, 0xffb2 },
    { KeyCode::keypad3, 0xffb3 },
    { KeyCode::keypad4, 0xffb4 },
    { KeyCode::keypad5, 0xffb5 },
    { KeyCode::keypad6, 0xffb6 },
    { KeyCode::keypad7, 0xffb7 },
    { KeyCode::keypad8, 0xffb8 },
    { KeyCode::keypad9, 0xffb9 },
    { KeyCode::keypadDecimal, 0xffae },
    { KeyCode::keypadMultiply, 0xffaa },
    { KeyCode::keypadPlus, 0xffab },
    { KeyCode::keypadMinus, 0xffad },
    { KeyCode::keypadDivide, 0xffaf },
    { KeyCode::keypadEquals, 0xffbd },
    { KeyCode::keypadEnter, 0xff8d },
};

constexpr quint32 altSymbol = 0xffe9;   // Alt_L
constexpr quint32 superSymbol = 0xffeb; // Super_L
constexpr quint32 numLockSymbol = 0xff7f;
constexpr quint32 scrollLockSymbol = 0xff14;
// The core X error BadAccess, which a key grab gets when another client already holds the same key
// and modifiers.
constexpr quint8 badAccess = 10;

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Finds the physical keys that produce a symbol. There may be several, and each is listed once;
// the list is empty when the keyboard has none.
QList<quint8> keycodesOf(xcb_key_symbols_t *symbols, quint32 symbol)
{
    QList<quint8> keycodes;
    xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, symbol);
    if (!found)
        return keycodes;
    // The array from xcb has no length; it ends at XCB_NO_SYMBOL and is the caller's to free.
    for (xcb_keycode_t *code = found; *code != XCB_NO_SYMBOL; ++code) {
        if (!keycodes.contains(*code))
            keycodes.append(*code);
    }
    std::free(found);
    return keycodes;
}

} // namespace

X11HotKeys::X11HotKeys(X11Connection &connection)
    : m_connection(connection)
{
    // The handler captures this, so it must be removed before the object is gone, as the
    // destructor does.
    m_handler = m_connection.addEventHandler(
            [this](const xcb_generic_event_t &event) { return handleEvent(event); });
}

X11HotKeys::~X11HotKeys()
{
    for (const auto &[key, grab] : m_grabs)
        ungrabKeys(grab.keycodes, grab.masks);
    // The connection lives on after this object, so the buffered ungrabs are sent now; otherwise
    // the keys could stay taken until some later flush.
    m_connection.flush();
    m_connection.removeEventHandler(m_handler);
}

quint32 X11HotKeys::keySymbol(quint16 keyCode)
{
    for (const SymbolRow &row : keySymbols) {
        if (row.code == keyCode)
            return row.symbol;
    }
    // No symbol has the value 0, so grab can take it as a refusal.
    return 0;
}

// Rereads the modifier map before building the mask, and grab relies on that side effect when it
// checks for missing modifiers and makes the lock variants. Command becomes Control and control
// becomes Super. Command with option, with Alt on Mod1, gives 0x04 | 0x08 = 0x0c.
quint16 X11HotKeys::modifierMask(quint64 modifiers)
{
    m_map = readModifierMap();
    quint16 mask = 0;
    if (modifiers & ModifierFlag::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & ModifierFlag::command)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & ModifierFlag::option)
        mask |= m_map.alt;
    if (modifiers & ModifierFlag::control)
        mask |= m_map.super;
    return mask;
}

Status X11HotKeys::grab(const Shortcut &shortcut, Action action)
{
    const Key key{ shortcut.keyCode, shortcut.modifiers };
    // A shortcut already held keeps its X grabs and only changes its action, so no request is sent
    // and this can't fail.
    if (const auto held = m_grabs.find(key); held != m_grabs.end()) {
        held->second.action = std::move(action);
        return {};
    }
    const QString shown = shortcut.displayText();
    const quint32 symbol = keySymbol(shortcut.keyCode);
    if (symbol == 0)
        return fail(QStringLiteral("%1 can't be used as a global shortcut.").arg(shown));

    xcb_connection_t *connection = m_connection.connection();
    const KeySymbols symbols(xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    const QList<quint8> keycodes = symbols ? keycodesOf(symbols.get(), symbol) : QList<quint8>();
    if (keycodes.isEmpty())
        return fail(QStringLiteral("The keyboard has no key for %1.").arg(shown));

    const quint16 modifiers = modifierMask(shortcut.modifiers);
    // Without this check a modifier the keyboard lacks would simply drop out of the mask, and
    // option with A would grab the bare A key.
    const bool missingModifier = ((shortcut.modifiers & ModifierFlag::option) && !m_map.alt)
                                 || ((shortcut.modifiers & ModifierFlag::control) && !m_map.super);
    if (missingModifier)
        return fail(QStringLiteral("The keyboard has no modifier for %1.").arg(shown));

    const QList<quint16> masks = lockVariants(m_map, modifiers);
    // All requests go out before any answer is awaited, so the waiting isn't repeated for each
    // one. One keycode with four masks makes four requests.
    std::vector<xcb_void_cookie_t> cookies;
    for (quint8 keycode : keycodes) {
        for (quint16 mask : masks) {
            cookies.push_back(xcb_grab_key_checked(connection, 0, m_connection.root(), mask,
                                                   keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        }
    }
    quint8 errorCode = 0;
    // The loop goes on after the first error so that every request is checked and every error
    // freed; the first code is the one reported.
    for (const xcb_void_cookie_t &cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            if (errorCode == 0)
                errorCode = error->error_code;
            std::free(error);
        }
    }
    if (errorCode != 0) {
        // Some variants may have been granted before one was refused; none
        // of them may stay, or the keys would half work.
        ungrabKeys(keycodes, masks);
        m_connection.flush();
        if (errorCode == badAccess)
            return fail(QStringLiteral("%1 is in use by another application.").arg(shown));
        return fail(QStringLiteral("Couldn't take %1 (X error %2).").arg(shown).arg(errorCode));
    }
    // Recorded only once every variant is granted. The keycodes and masks are stored as grabbed,
    // so that ungrabbing releases exactly those even if the keyboard mapping has changed since.
    m_grabs.emplace(key, Grab{ keycodes, modifiers, masks, std::move(action) });
    return {};
}

void X11HotKeys::ungrab(const Shortcut &shortcut)
{
    // A shortcut that isn't held is ignored.
    const auto held = m_grabs.find({ shortcut.keyCode, shortcut.modifiers });
    if (held == m_grabs.end())
        return;
    ungrabKeys(held->second.keycodes, held->second.masks);
    m_connection.flush();
    m_grabs.erase(held);
}

// Finds which modifier bits Alt, Super, Num Lock and Scroll Lock sit on, as that differs between
// keyboard setups. When the server's answer can't be had, the map is returned as it was
// constructed.
X11HotKeys::ModifierMap X11HotKeys::readModifierMap()
{
    xcb_connection_t *connection = m_connection.connection();
    ModifierMap map;
    const KeySymbols symbols(xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection),
                                           nullptr),
            &std::free);
    if (!symbols || !reply)
        return map;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    // The keycodes lie in eight rows, one for each modifier, of perModifier entries, with 0 in
    // unused places. With four entries to a row, an Alt_L keycode at index 12 is in row 3 and
    // gives 1 << 3 = 8, which is Mod1. The first row that matches wins, and a symbol on no
    // modifier gives 0.
    auto maskOf = [&](quint32 symbol) -> quint16 {
        const QList<quint8> wanted = keycodesOf(symbols.get(), symbol);
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code != 0 && wanted.contains(code))
                    return quint16(1 << modifier);
            }
        }
        return 0;
    };
    map.alt = maskOf(altSymbol);
    map.super = maskOf(superSymbol);
    map.numLock = maskOf(numLockSymbol);
    map.scrollLock = maskOf(scrollLockSymbol);
    return map;
}

// Lists the mask with every combination of lock keys added, so that the shortcut works whether or
// not Caps Lock, Num Lock or Scroll Lock is on.
QList<quint16> X11HotKeys::lockVariants(const ModifierMap &map, quint16 modifiers) const
{
    QList<quint16> locks{ XCB_MOD_MASK_LOCK };
    for (quint16 lock : { map.numLock, map.scrollLock }) {
        // A lock that has no bit, or shares one already counted, would only repeat masks and so
        // repeat grabs.
        if (lock != 0 && !locks.contains(lock) && !(modifiers & lock))
            locks.append(lock);
    }
    QList<quint16> masks;
    // Each number below 2^n picks one subset of the locks. Control is 0x04; with Caps Lock at 0x02
    // and Num Lock at 0x10 the masks are 0x04, 0x06, 0x14 and 0x16.
    for (int subset = 0; subset < (1 << locks.size()); ++subset) {
        quint16 mask = modifiers;
        for (int i = 0; i < locks.size(); ++i) {
            if (subset & (1 << i))
                mask |= locks[i];
        }
        masks.append(mask);
    }
    return masks;
}

// Only queues the requests; callers flush once they are done.
void X11HotKeys::ungrabKeys(const QList<quint8> &keycodes, const QList<quint16> &masks)
{
    for (quint8 keycode : keycodes) {
        for (quint16 mask : masks)
            xcb_ungrab_key(m_connection.connection(), keycode, m_connection.root(), mask);
    }
}

bool X11HotKeys::handleEvent(const xcb_generic_event_t &event)
{
    // The top bit marks events sent by a client with SendEvent and isn't part of the type.
    const quint8 type = event.response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout, so this cast serves both.
    const auto &key = reinterpret_cast<const xcb_key_press_event_t &>(event);
    // The grabs are on the root window, so key events reported for other windows are left to the
    // next handler or to Qt.
    if (key.event != m_connection.root())
        return false;
    const quint16 locks = XCB_MOD_MASK_LOCK | m_map.numLock | m_map.scrollLock;
    // Undoes what lockVariants added, and 0xff drops the mouse button bits above the modifiers.
    // Control with Num Lock on Mod2 and the left button held is 0x114, which becomes 0x04 and
    // matches the stored modifiers.
    const quint16 state = key.state & ~locks & 0xff;
    for (const auto &[shortcut, grab] : m_grabs) {
        if (grab.modifiers != state || !grab.keycodes.contains(key.detail))
            continue;
        if (type == XCB_KEY_RELEASE) {
            // A held key repeats as a release and a press with the same time. The release time is
            // kept for each keycode so that the press after it can be recognised.
            m_lastRelease.insert(key.detail, key.time);
            return true;
        }
        const auto released = m_lastRelease.constFind(key.detail);
        // A press at the very time of the last release is a repeat: it is taken but doesn't run
        // the action again. After a release at 5000, a press at 5000 is dropped and one at 5120
        // runs it.
        if (released != m_lastRelease.constEnd() && released.value() == key.time)
            return true;
        // A copy: the action may ungrab the keys and so destroy the grab.
        const Action action = grab.action;
        // Nothing in the loop touches the grab or the iterator after this call, since the action
        // may have changed the map.
        action();
        return true;
    }
    return false;
}

} // namespace platform
