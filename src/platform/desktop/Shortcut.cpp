/*
 * Decides which key combinations count as shortcuts, writes them out for display and converts them
 * to and from their stored form. The key name table is the base for all of this: a key code
 * without a name there is unknown, so it can neither serve globally nor be read back from storage.
 * Reading a stored value checks its shape, its ranges and then its key, and gives none at the
 * first failure.
 */
#include "desktop/Shortcut.h"

#include <QHash>
#include <QVariantMap>

namespace platform {

namespace {

struct KeyNameRow
{
    quint16 code;
    const char16_t *name;
};

// A row here is what makes a key known, so removing one also makes stored shortcuts with that key
// unreadable. Keypad keys carry the same names as their main counterparts, so keypad 5 and digit 5
// both show as "5" although their codes are kept apart; Enter has its own symbol.
constexpr KeyNameRow keyNames[]{
    { KeyCode::a, u"A" },
    { KeyCode::b, u"B" },
    { KeyCode::c, u"C" },
    { KeyCode::d, u"D" },
    { KeyCode::e, u"E" },
    { KeyCode::f, u"F" },
    { KeyCode::g, u"G" },
    { KeyCode::h, u"H" },
    { KeyCode::i, u"I" },
    { KeyCode::j, u"J" },
    { KeyCode::k, u"K" },
    { KeyCode::l, u"L" },
    { KeyCode::m, u"M" },
    { KeyCode::n, u"N" },
    { KeyCode::o, u"O" },
    { KeyCode::p, u"P" },
    { KeyCode::q, u"Q" },
    { KeyCode::r, u"R" },
    { KeyCode::s, u"S" },
    { KeyCode::t, u"T" },
    { KeyCode::u, u"U" },
    { KeyCode::v, u"V" },
    { KeyCode::w, u"W" },
    { KeyCode::x, u"X" },
    { KeyCode::y, u"Y" },
    { KeyCode::z, u"Z" },
    { KeyCode::digit0, u"0" },
    { KeyCode::digit1, u"1" },
    { KeyCode::digit2, u"2" },
    { KeyCode::digit3, u"3" },
    { KeyCode::digit4, u"4" },
    { KeyCode::digit5, u"5" },
    { KeyCode::digit6, u"6" },
    { KeyCode::digit7, u"7" },
    { KeyCode::digit8, u"8" },
    { KeyCode::digit9, u"9" },
    { KeyCode::minus, u"-" },
    { KeyCode::equal, u"=" },
    { KeyCode::leftBracket, u"[" },
    { KeyCode::rightBracket, u"]" },
    { KeyCode::backslash, u"\\" },
    { KeyCode::semicolon, u";" },
    { KeyCode::quote, u"'" },
    { KeyCode::comma, u"," },
    { KeyCode::period, u"." },
    { KeyCode::slash, u"/" },
    { KeyCode::grave, u"`" },
    { KeyCode::returnKey, u"↩" },
    { KeyCode::tab, u"⇥" },
    { KeyCode::space, u"Space" },
    { KeyCode::deleteKey, u"⌫" },
    { KeyCode::escape, u"⎋" },
    { KeyCode::forwardDelete, u"⌦" },
    { KeyCode::home, u"↖" },
    { KeyCode::end, u"↘" },
    { KeyCode::pageUp, u"⇞" },
    { KeyCode::pageDown, u"⇟" },
    { KeyCode::leftArrow, u"←" },
    { KeyCode::rightArrow, u"→" },
    { KeyCode::downArrow, u"↓" },
    { KeyCode::upArrow, u"↑" },
    { KeyCode::f1, u"F1" },
    { KeyCode::f2, u"F2" },
    { KeyCode::f3, u"F3" },
    { KeyCode::f4, u"F4" },
    { KeyCode::f5, u"F5" },
    { KeyCode::f6, u"F6" },
    { KeyCode::f7, u"F7" },
    { KeyCode::f8, u"F8" },
    { KeyCode::f9, u"F9" },
    { KeyCode::f10, u"F10" },
    { KeyCode::f11, u"F11" },
    { KeyCode::f12, u"F12" },
    { KeyCode::keypad0, u"0" },
    { KeyCode::keypad1, u"1" },
    { KeyCode::keypad2, u"2" },
    { KeyCode::keypad3, u"3" },
    { KeyCode::keypad4, u"4" },
    { KeyCode::keypad5, u"5" },
    { KeyCode::keypad6, u"6" },
    { KeyCode::keypad7, u"7" },
    { KeyCode::keypad8, u"8" },
    { KeyCode::keypad9, u"9" },
    { KeyCode::keypadDecimal, u"." },
    { KeyCode::keypadMultiply, u"*" },
    { KeyCode::keypadPlus, u"+" },
    { KeyCode::keypadMinus, u"-" },
    { KeyCode::keypadDivide, u"/" },
    { KeyCode::keypadEquals, u"=" },
    { KeyCode::keypadEnter, u"⌤" },
};

// The hash is built from the rows on the first call and kept for the rest of the run, so later
// lookups neither scan the rows nor convert the names again.
const QHash<quint16, QString> &nameTable()
{
    static const QHash<quint16, QString> table = [] {
        QHash<quint16, QString> names;
        for (const KeyNameRow &row : keyNames)
            names.insert(row.code, QString::fromUtf16(row.name));
        return names;
    }();
    return table;
}

// These two names are part of the stored format: with either changed, shortcuts saved earlier
// would no longer be read.
const QString keyCodeKey = QStringLiteral("keyCode");
const QString modifiersKey = QStringLiteral("modifiers");

} // namespace

bool Shortcut::isUsableGlobally() const
{
    if (!hasKnownKey())
        return false;
    // Shift is left out on purpose: Shift+A gives 0 against this mask and is refused, while
    // Shift+F5 gives 0 too but passes as a function key.
    constexpr quint64 holding
            = ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;
    return (modifiers & holding) != 0 || isFunctionKey(keyCode);
}

// Modifiers are appended in display order, whatever the order of their flag bits: Shift and Super
// with F5 give "⇧❖F5". A code without a name leaves just the modifier symbols.
QString Shortcut::displayText() const
{
    QString text;
    if (modifiers & ModifierFlag::command)
        text += QStringLiteral("⌃");
    if (modifiers & ModifierFlag::option)
        text += QStringLiteral("⌥");
    if (modifiers & ModifierFlag::shift)
        text += QStringLiteral("⇧");
    if (modifiers & ModifierFlag::control)
        text += QStringLiteral("❖");
    return text + keyName(keyCode);
}

QString Shortcut::keyName(quint16 keyCode)
{
    // A code missing from the table gives an empty string, which is what hasKnownKey tests for.
    return nameTable().value(keyCode);
}

bool Shortcut::isFunctionKey(quint16 keyCode)
{
    // The codes are listed one by one, so the answer does not depend on them being consecutive.
    switch (keyCode) {
    case KeyCode::f1:
    case KeyCode::f2:
    case KeyCode::f3:
    case KeyCode::f4:
    case KeyCode::f5:
    case KeyCode::f6:
    case KeyCode::f7:
    case KeyCode::f8:
    case KeyCode::f9:
    case KeyCode::f10:
    case KeyCode::f11:
    case KeyCode::f12:
        return true;
    default:
        return false;
    }
}

QVariant Shortcut::toStored() const
{
    // Both numbers are widened to signed 64-bit integers, the type fromStored reads them back as.
    return QVariantMap{ { keyCodeKey, qint64(keyCode) }, { modifiersKey, qint64(modifiers) } };
}

std::optional<Shortcut> Shortcut::fromStored(const QVariant &value)
{
    // The false that stands for a cleared shortcut is not a map and ends here as none.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    bool keyOk = false;
    bool flagsOk = false;
    const qint64 key = map.value(keyCodeKey).toLongLong(&keyOk);
    const qint64 flags = map.value(modifiersKey).toLongLong(&flagsOk);
    // A missing or non-numeric entry leaves its flag false. The range must be checked before
    // narrowing: 65536 would otherwise become key code 0, a different key.
    if (!keyOk || !flagsOk || key < 0 || key > 0xFFFF || flags < 0)
        return std::nullopt;
    // The constructor masks the flags, so stored bits outside the four shortcut modifiers are
    // dropped rather than making the value invalid.
    const Shortcut shortcut{ quint16(key), quint64(flags) };
    if (!shortcut.hasKnownKey())
        return std::nullopt;
    return shortcut;
}

} // namespace platform
