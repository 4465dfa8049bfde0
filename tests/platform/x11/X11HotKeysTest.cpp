#include "x11/X11HotKeys.h"
#include "X11Fixture.h"

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <vector>

namespace ModifierFlag = platform::ModifierFlag;
using platform::Shortcut;
using platform::X11HotKeys;
namespace KeyCode = platform::KeyCode;

namespace {

const Shortcut controlOptionCommandP{ KeyCode::p, ModifierFlag::control | ModifierFlag::option
                                                          | ModifierFlag::command };

class X11HotKeysTest : public X11Fixture
{
protected:
    quint8 keycodeOf(quint32 symbol)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_other->connection());
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, symbol);
        const quint8 code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    /// Whether another client may take the key with exactly these X
    /// modifiers; what it takes it gives back at once.
    bool otherCanGrab(quint8 keycode, quint16 mask)
    {
        xcb_connection_t *c = m_other->connection();
        xcb_generic_error_t *error = xcb_request_check(
                c, xcb_grab_key_checked(c, 0, m_other->root(), mask, keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        xcb_ungrab_key(c, keycode, m_other->root(), mask);
        xcb_flush(c);
        return true;
    }

    /// Moves Num Lock to another modifier of the server's map, as a new
    /// keyboard layout may.
    void moveNumLockTo(int modifier)
    {
        xcb_connection_t *c = m_other->connection();
        auto *mapping = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
        ASSERT_NE(mapping, nullptr);
        const int perModifier = mapping->keycodes_per_modifier;
        const xcb_keycode_t *current = xcb_get_modifier_mapping_keycodes(mapping);
        std::vector<xcb_keycode_t> codes(current, current + 8 * perModifier);
        std::free(mapping);
        const quint8 numLockKey = keycodeOf(0xff7f);
        std::replace(codes.begin(), codes.end(), xcb_keycode_t(numLockKey), xcb_keycode_t(0));
        const auto row = codes.begin() + modifier * perModifier;
        const auto free = std::find(row, row + perModifier, xcb_keycode_t(0));
        ASSERT_NE(free, row + perModifier);
        *free = numLockKey;
        auto *set = xcb_set_modifier_mapping_reply(
                c, xcb_set_modifier_mapping(c, quint8(perModifier), codes.data()), nullptr);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);
        std::free(set);
    }

    // Xvfb's keyboard puts Alt on Mod1, Num Lock on Mod2 and Super on Mod4.
    static constexpr quint16 control = XCB_MOD_MASK_CONTROL;
    static constexpr quint16 alt = XCB_MOD_MASK_1;
    static constexpr quint16 numLock = XCB_MOD_MASK_2;
    static constexpr quint16 super = XCB_MOD_MASK_4;
    static constexpr quint16 capsLock = XCB_MOD_MASK_LOCK;
};

TEST_F(X11HotKeysTest, TranslatesTheModifiersThroughTheServersModifierMap)
{
    X11HotKeys keys(*m_app);
    EXPECT_EQ(keys.modifierMask(ModifierFlag::command), control);
    EXPECT_EQ(keys.modifierMask(ModifierFlag::option), alt);
    EXPECT_EQ(keys.modifierMask(ModifierFlag::control), super);
    EXPECT_EQ(keys.modifierMask(ModifierFlag::shift), XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(keys.modifierMask(controlOptionCommandP.modifiers), control | alt | super);
}

TEST_F(X11HotKeysTest, HoldsTheKeysWithEveryLockAndGivesThemBack)
{
    X11HotKeys keys(*m_app);
    ASSERT_TRUE(keys.grab(controlOptionCommandP, [] {}));
    sync();
    const quint8 p = keycodeOf(0x70);
    const quint16 held = control | alt | super;
    const quint16 variants[]{ held, quint16(held | capsLock), quint16(held | numLock),
                              quint16(held | capsLock | numLock) };
    for (quint16 mask : variants)
        EXPECT_FALSE(otherCanGrab(p, mask)) << "modifier mask " << mask;
    // Other combinations of the same key stay free.
    EXPECT_TRUE(otherCanGrab(p, control | alt));
    EXPECT_TRUE(otherCanGrab(p, 0));

    keys.ungrab(controlOptionCommandP);
    sync();
    for (quint16 mask : variants)
        EXPECT_TRUE(otherCanGrab(p, mask)) << "modifier mask " << mask;
}

TEST_F(X11HotKeysTest, KeysAreGivenBackAsTheyWereTakenWhenTheModifierMapChangedMeanwhile)
{
    X11HotKeys keys(*m_app);
    ASSERT_TRUE(keys.grab(controlOptionCommandP, [] {}));
    const quint8 p = keycodeOf(0x70);
    const quint16 held = control | alt | super;

    // Num Lock moves to Mod3, and the service reads the new map.
    moveNumLockTo(5);
    EXPECT_EQ(keys.modifierMask(controlOptionCommandP.modifiers), held);

    keys.ungrab(controlOptionCommandP);
    sync();
    const quint16 taken[]{ held, quint16(held | capsLock), quint16(held | numLock),
                           quint16(held | capsLock | numLock) };
    for (quint16 mask : taken)
        EXPECT_TRUE(otherCanGrab(p, mask)) << "modifier mask " << mask;
}

TEST_F(X11HotKeysTest, KeysAnotherApplicationHoldsAreRefusedWholly)
{
    // The other application holds only the variant with Num Lock on: the
    // grab fails, and the variants granted before the refusal are given
    // back, so that the shortcut never half works.
    const quint8 p = keycodeOf(0x70);
    const quint16 held = control | alt | super;
    xcb_connection_t *c = m_other->connection();
    xcb_generic_error_t *error
            = xcb_request_check(c, xcb_grab_key_checked(c, 0, m_other->root(), held | numLock, p,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    X11HotKeys keys(*m_app);
    const platform::Status grabbed = keys.grab(controlOptionCommandP, [] {});
    ASSERT_FALSE(grabbed);
    EXPECT_EQ(grabbed.error(), QStringLiteral("⌃⌥❖P is in use by another application."));
    sync();

    const quint16 others[]{ held, quint16(held | capsLock), quint16(held | capsLock | numLock) };
    for (quint16 mask : others)
        EXPECT_TRUE(otherCanGrab(p, mask)) << "modifier mask " << mask;
}

TEST_F(X11HotKeysTest, APressAnywhereCallsTheActionOncePerPress)
{
    X11HotKeys keys(*m_app);
    int presses = 0;
    ASSERT_TRUE(keys.grab(controlOptionCommandP, [&] { ++presses; }));

    ASSERT_TRUE(m_display.xdotool({ "key", "ctrl+alt+super+p" }));
    sync();
    EXPECT_EQ(presses, 1);

    // With Caps Lock and Num Lock on, the same keys still reach it.
    ASSERT_TRUE(m_display.xdotool({ "key", "Caps_Lock", "Num_Lock" }));
    ASSERT_TRUE(m_display.xdotool({ "key", "ctrl+alt+super+p" }));
    sync();
    EXPECT_EQ(presses, 2);

    // Other combinations of the key are not the shortcut.
    ASSERT_TRUE(m_display.xdotool({ "key", "ctrl+alt+p", "super+p", "p" }));
    sync();
    EXPECT_EQ(presses, 2);

    keys.ungrab(controlOptionCommandP);
    ASSERT_TRUE(m_display.xdotool({ "key", "ctrl+alt+super+p" }));
    sync();
    EXPECT_EQ(presses, 2);
}

TEST_F(X11HotKeysTest, TheServersRepeatsOfAHeldKeyAreNotNewPresses)
{
    X11HotKeys keys(*m_app);
    int presses = 0;
    ASSERT_TRUE(keys.grab(controlOptionCommandP, [&] { ++presses; }));
    const quint8 p = keycodeOf(0x70);
    auto keyEvent = [&](quint8 type, quint32 time) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = p;
        event.time = time;
        event.root = m_app->root();
        event.event = m_app->root();
        event.state = control | alt | super;
        return m_app->dispatch(reinterpret_cast<const xcb_generic_event_t &>(event));
    };
    // Held down, the server sends a release and a press at the same time
    // for each repeat.
    EXPECT_TRUE(keyEvent(XCB_KEY_PRESS, 100));
    EXPECT_TRUE(keyEvent(XCB_KEY_RELEASE, 130));
    EXPECT_TRUE(keyEvent(XCB_KEY_PRESS, 130));
    EXPECT_TRUE(keyEvent(XCB_KEY_RELEASE, 160));
    EXPECT_TRUE(keyEvent(XCB_KEY_PRESS, 160));
    EXPECT_TRUE(keyEvent(XCB_KEY_RELEASE, 170));
    EXPECT_EQ(presses, 1);
    // Pressed again after letting go, it is a new press.
    EXPECT_TRUE(keyEvent(XCB_KEY_PRESS, 400));
    EXPECT_EQ(presses, 2);
}

TEST_F(X11HotKeysTest, AKeyTheKeyboardCannotTypeIsRefused)
{
    X11HotKeys keys(*m_app);
    const platform::Status grabbed
            = keys.grab(Shortcut(KeyCode::help, ModifierFlag::command), [] {});
    EXPECT_FALSE(grabbed);
}

} // namespace
