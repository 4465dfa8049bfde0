/*
 * Checks the translation between Qt's modifiers and the platform's flags in both directions, and
 * that the currently held modifiers are taken from a fake keyboard for as long as it exists.
 */
#include "desktop/Keyboard.h"
#include "testing/FakeKeyboard.h"

#include <gtest/gtest.h>

using platform::Keyboard;
namespace ModifierFlag = platform::ModifierFlag;

TEST(Keyboard, TranslatesQtModifiersToFlagsAndBack)
{
    const struct
    {
        // The names cross over: Qt's Control is the command flag and Qt's Meta is the control
        // flag. Pairing them by name would swap the two keys.
        Qt::KeyboardModifiers qt;
        quint64 flags;
    } cases[] = {
        { Qt::NoModifier, 0 },
        { Qt::ShiftModifier, ModifierFlag::shift },
        { Qt::ControlModifier, ModifierFlag::command },
        { Qt::AltModifier, ModifierFlag::option },
        { Qt::MetaModifier, ModifierFlag::control },
        { Qt::ControlModifier | Qt::ShiftModifier, ModifierFlag::command | ModifierFlag::shift },
        { Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier,
          ModifierFlag::shift | ModifierFlag::command | ModifierFlag::option
                  | ModifierFlag::control },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.flags);
        EXPECT_EQ(Keyboard::flagsFromQt(row.qt), row.flags);
        EXPECT_EQ(Keyboard::qtFromFlags(row.flags), row.qt);
    }
    EXPECT_EQ(Keyboard::flagsFromQt(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u)
            << "only the four modifier keys have flags";
    // Flags without a Qt counterpart among the four are dropped, so the way back is lossless just
    // for the four modifier keys.
    EXPECT_EQ(Keyboard::qtFromFlags(ModifierFlag::capsLock | ModifierFlag::numericPad
                                    | ModifierFlag::function),
              Qt::NoModifier);
}

TEST(Keyboard, TheCurrentFlagsComeFromTheStandInWhileOneIsInstalled)
{
    {
        // The inner block ends the fake's life before the second check, which must no longer see
        // its flags.
        const platform::FakeKeyboard keyboard(ModifierFlag::option | ModifierFlag::shift);
        EXPECT_EQ(Keyboard::currentModifierFlags(), ModifierFlag::option | ModifierFlag::shift);
    }
    // Offscreen, no key is held.
    EXPECT_EQ(Keyboard::currentModifierFlags(), 0u);
}
