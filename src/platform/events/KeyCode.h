/*
 * Gives the numeric key codes that Qt keys are translated into, so that key handling can compare
 * plain quint16 values. KeyEvent::keyCode() looks these constants up for a Qt key, and a KeyEvent
 * carries the result. They stand for positions and not for typed symbols, so the shifted and
 * unshifted symbols of a key share one. The numbers follow neither alphabet nor digit order.
 */
#pragma once

#include <QtGlobal>

namespace platform {

/// The virtual key codes the key tables are written against: positions on
/// the keyboard, as the original platform numbers them for a US layout.
namespace KeyCode {
// Zero is a real key, so a code can't be tested for truth to ask whether a key was found; compare
// it with unknown instead.
constexpr quint16 a = 0;
constexpr quint16 s = 1;
constexpr quint16 d = 2;
constexpr quint16 f = 3;
constexpr quint16 h = 4;
constexpr quint16 g = 5;
constexpr quint16 z = 6;
constexpr quint16 x = 7;
constexpr quint16 c = 8;
constexpr quint16 v = 9;
constexpr quint16 b = 11;
constexpr quint16 q = 12;
constexpr quint16 w = 13;
constexpr quint16 e = 14;
constexpr quint16 r = 15;
constexpr quint16 y = 16;
constexpr quint16 t = 17;
constexpr quint16 digit1 = 18;
constexpr quint16 digit2 = 19;
constexpr quint16 digit3 = 20;
constexpr quint16 digit4 = 21;
// 6 comes before 5 here (22 and 23), so a digit can't be worked out by subtracting digit1.
constexpr quint16 digit6 = 22;
constexpr quint16 digit5 = 23;
constexpr quint16 equal = 24;
constexpr quint16 digit9 = 25;
constexpr quint16 digit7 = 26;
constexpr quint16 minus = 27;
constexpr quint16 digit8 = 28;
constexpr quint16 digit0 = 29;
constexpr quint16 rightBracket = 30;
constexpr quint16 o = 31;
constexpr quint16 u = 32;
constexpr quint16 leftBracket = 33;
constexpr quint16 i = 34;
constexpr quint16 p = 35;
constexpr quint16 returnKey = 36;
constexpr quint16 l = 37;
constexpr quint16 j = 38;
constexpr quint16 quote = 39;
constexpr quint16 k = 40;
constexpr quint16 semicolon = 41;
constexpr quint16 backslash = 42;
constexpr quint16 comma = 43;
constexpr quint16 slash = 44;
constexpr quint16 n = 45;
constexpr quint16 m = 46;
constexpr quint16 period = 47;
constexpr quint16 tab = 48;
constexpr quint16 space = 49;
constexpr quint16 grave = 50;
// Qt's Backspace key maps here; its Delete key maps to forwardDelete.
constexpr quint16 deleteKey = 51;
constexpr quint16 escape = 53;
constexpr quint16 keypadDecimal = 65;
constexpr quint16 keypadMultiply = 67;
constexpr quint16 keypadPlus = 69;
constexpr quint16 keypadClear = 71;
constexpr quint16 keypadDivide = 75;
constexpr quint16 keypadEnter = 76;
constexpr quint16 keypadMinus = 78;
constexpr quint16 keypadEquals = 81;
constexpr quint16 keypad0 = 82;
constexpr quint16 keypad1 = 83;
constexpr quint16 keypad2 = 84;
constexpr quint16 keypad3 = 85;
constexpr quint16 keypad4 = 86;
constexpr quint16 keypad5 = 87;
constexpr quint16 keypad6 = 88;
constexpr quint16 keypad7 = 89;
constexpr quint16 keypad8 = 91;
constexpr quint16 keypad9 = 92;
// The function keys are scattered from 96 to 122 with other keys among them, so a range test would
// also take in home and pageUp.
constexpr quint16 f5 = 96;
constexpr quint16 f6 = 97;
constexpr quint16 f7 = 98;
constexpr quint16 f3 = 99;
constexpr quint16 f8 = 100;
constexpr quint16 f9 = 101;
constexpr quint16 f11 = 103;
constexpr quint16 f10 = 109;
constexpr quint16 f12 = 111;
constexpr quint16 help = 114;
constexpr quint16 home = 115;
constexpr quint16 pageUp = 116;
constexpr quint16 forwardDelete = 117;
constexpr quint16 f4 = 118;
constexpr quint16 end = 119;
constexpr quint16 f2 = 120;
constexpr quint16 pageDown = 121;
constexpr quint16 f1 = 122;
// KeyEvent.cpp recognises arrows as the range leftArrow to upArrow, so these four values must stay
// consecutive.
constexpr quint16 leftArrow = 123;
constexpr quint16 rightArrow = 124;
constexpr quint16 downArrow = 125;
constexpr quint16 upArrow = 126;
/// A key without a code of its own in the table.
constexpr quint16 unknown = 0xFFFF;
} // namespace KeyCode

} // namespace platform
