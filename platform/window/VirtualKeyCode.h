#pragma once

#include <Qt>

// The key codes that key-down handlers receive are the classic virtual-key codes, read from the
// key's position on a US keyboard: Shift+1 is the key 49 with Shift, not "!". The keypad's digits
// give the main keyboard's digit codes and its minus, point and slash give 189, 190 and 191;
// Enter is 13 on both keyboards. A key without a code gives 0.
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// 1 for Ctrl, 2 for Shift, 4 for Alt, added. A modifier key counts as held while it is pressed,
// whether or not the platform reports it so for its own press.
int KeyModifierFlags(int qtKey, Qt::KeyboardModifiers modifiers);
