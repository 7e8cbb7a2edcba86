/*
 * Turns a Qt key value and modifier set into a classic virtual-key code, and into a Ctrl/Shift/Alt
 * bit sum, for key-down handlers. VirtualKeyCode tries its cases in order: first the keypad's own
 * "*" and "+", then the ranges whose codes equal or follow from the Qt value, then a linear search
 * of the table. KeyModifierFlags first folds the pressed modifier key itself into the set, then
 * adds up the bits.
 */
#include "platform/window/VirtualKeyCode.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// Codes that the keypad keeps for itself; the main keyboard's "*" and "+" go through the table
// instead, giving 56 and 187.
constexpr int keypadMultiply = 106;
constexpr int keypadAdd = 107;
// The main keyboard's minus, point and slash keys and their shifted symbols share these codes, and
// the keypad's keys of the same names fall onto them too.
constexpr int minusKey = 189;
constexpr int pointKey = 190;
constexpr int slashKey = 191;
// F1's code. The later function keys follow in order, so F12 gives 112 + 11 = 123.
constexpr int firstFunctionKey = 112;

// Keys whose code does not follow from the Qt key value alone. Shifted symbols are listed with the
// key that carries them on a US keyboard.
constexpr std::pair<int, int> keyCodes[] = {
    { Qt::Key_Backspace, 8 },
    { Qt::Key_Tab, 9 },
    { Qt::Key_Backtab, 9 },
    { Qt::Key_Clear, 12 },
    { Qt::Key_Return, 13 },
    { Qt::Key_Enter, 13 },
    { Qt::Key_Shift, 16 },
    { Qt::Key_Control, 17 },
    { Qt::Key_Alt, 18 },
    { Qt::Key_AltGr, 18 },
    { Qt::Key_Pause, 19 },
    { Qt::Key_CapsLock, 20 },
    { Qt::Key_Escape, 27 },
    { Qt::Key_Space, 32 },
    { Qt::Key_PageUp, 33 },
    { Qt::Key_PageDown, 34 },
    { Qt::Key_End, 35 },
    { Qt::Key_Home, 36 },
    { Qt::Key_Left, 37 },
    { Qt::Key_Up, 38 },
    { Qt::Key_Right, 39 },
    { Qt::Key_Down, 40 },
    { Qt::Key_Print, 44 },
    { Qt::Key_SysReq, 44 },
    { Qt::Key_Insert, 45 },
    { Qt::Key_Delete, 46 },
    { Qt::Key_Help, 47 },
    { Qt::Key_ParenRight, '0' },
    { Qt::Key_Exclam, '1' },
    { Qt::Key_At, '2' },
    { Qt::Key_NumberSign, '3' },
    { Qt::Key_Dollar, '4' },
    { Qt::Key_Percent, '5' },
    { Qt::Key_AsciiCircum, '6' },
    { Qt::Key_Ampersand, '7' },
    { Qt::Key_Asterisk, '8' },
    { Qt::Key_ParenLeft, '9' },
    { Qt::Key_Meta, 91 },
    { Qt::Key_Super_L, 91 },
    { Qt::Key_Super_R, 92 },
    { Qt::Key_Menu, 93 },
    { Qt::Key_NumLock, 144 },
    { Qt::Key_ScrollLock, 145 },
    { Qt::Key_Semicolon, 186 },
    { Qt::Key_Colon, 186 },
    { Qt::Key_Equal, 187 },
    { Qt::Key_Plus, 187 },
    { Qt::Key_Comma, 188 },
    { Qt::Key_Less, 188 },
    { Qt::Key_Minus, minusKey },
    { Qt::Key_Underscore, minusKey },
    { Qt::Key_Period, pointKey },
    { Qt::Key_Greater, pointKey },
    { Qt::Key_Slash, slashKey },
    { Qt::Key_Question, slashKey },
    { Qt::Key_QuoteLeft, 192 },
    { Qt::Key_AsciiTilde, 192 },
    { Qt::Key_BracketLeft, 219 },
    { Qt::Key_BraceLeft, 219 },
    { Qt::Key_Backslash, 220 },
    { Qt::Key_Bar, 220 },
    { Qt::Key_BracketRight, 221 },
    { Qt::Key_BraceRight, 221 },
    { Qt::Key_Apostrophe, 222 },
    { Qt::Key_QuoteDbl, 222 },
};
}

int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad's digits, minus, point and slash already fall onto the main keyboard's codes;
    // only its "*" and "+" keep codes of their own.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        // This is checked before anything else because the keypad's "*" and "+" carry the same Qt
        // values as the main keyboard's shifted 8 and "=". Without the keypad flag they would give
        // 56 and 187.
        if (qtKey == Qt::Key_Asterisk)
            return keypadMultiply;
        if (qtKey == Qt::Key_Plus)
            return keypadAdd;
    }
    // Qt's values for 0–9 and A–Z are their ASCII codes, which the virtual-key codes share. Key_A
    // gives 65 with or without Shift, because Qt reports the letter key in upper case.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // Qt numbers F1..F24 consecutively, so the offset from F1 carries over: F5 gives 112 + 4 =
    // 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return firstFunctionKey + (qtKey - Qt::Key_F1);
    // A linear search over the table. Several Qt keys can share one code, such as Tab and Backtab,
    // which both give 9.
    const auto found = std::find_if(std::begin(keyCodes), std::end(keyCodes),
        [qtKey](const auto& entry) { return entry.first == qtKey; });
    // A key in none of the groups, such as Key_unknown, gives 0.
    return found != std::end(keyCodes) ? found->second : 0;
}

// Pressing Ctrl alone thus gives 1, even when the modifiers passed in are empty for that key's own
// press.
int KeyModifierFlags(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    else if (qtKey == Qt::Key_Shift)
        modifiers |= Qt::ShiftModifier;
    else if (qtKey == Qt::Key_Alt)
        modifiers |= Qt::AltModifier;
    // Ctrl+Shift gives 1 + 2 = 3. Meta and the keypad flag add nothing.
    return (modifiers.testFlag(Qt::ControlModifier) ? 1 : 0) + (modifiers.testFlag(Qt::ShiftModifier) ? 2 : 0)
        + (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}
