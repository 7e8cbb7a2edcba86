#pragma once

#include "platform/Text.h"

#include <functional>
#include <string>
#include <vector>

class Window;

enum class ControlKind { EditBox, Button, ComboBox, SliderBar, Label, CommonDlg };

// Place relative to the window's client area; size in pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a key-down handler answers: Discard keeps the key from the control.
enum class KeyAnswer { PassOn, Discard };

// keyCode is the virtual-key code (Enter 13, main-keyboard digits 48..57 also for the keypad,
// keypad minus/point/slash 189/190/191); modifiers add 1 for Ctrl, 2 for Shift, 4 for Alt.
using KeyDownHandler = std::function<KeyAnswer(int keyCode, int modifiers)>;

enum class EditBoxLines { Single, MultipleWrapped };
enum class TypedCharacters { Any, DigitsAndMinus };

struct SliderRange {
    int minimum = 0;
    int maximum = 100;
    int lineStep = 1;
    int pageStep = 5;
    int tickInterval = 0; // 0: no tick marks
};

struct ControlDefinition {
    ControlKind kind = ControlKind::Label;
    std::string name;
    Rect place;
    Text text;               // caption of a Button or a Label
    int fontPixelHeight = 0; // 0: the system's default user-interface font

    EditBoxLines lines = EditBoxLines::Single;          // EditBox
    TypedCharacters typed = TypedCharacters::Any;       // EditBox; pasted text is never filtered
    int dropDownHeight = 160;                           // ComboBox: field and open list together
    SliderRange slider;                                 // SliderBar

    std::function<void()> clicked;         // Button
    std::function<void()> textChanged;     // EditBox
    std::function<void()> positionChanged; // SliderBar
    KeyDownHandler keyDown;                // any control that takes the focus
};

struct MenuItemDefinition {
    Text menu;
    Text item;
    std::function<void()> selected;
};

// A window as data: the library builds it, centred on the primary screen with a fixed frame.
struct WindowDefinition {
    std::string name;
    Text title;
    int width = 0; // outer size: frame, title bar and menu bar included
    int height = 0;
    bool minimiseButton = false;
    bool closesOnEsc = true;
    std::vector<MenuItemDefinition> menu;
    std::vector<ControlDefinition> controls;
    std::vector<std::string> tabOrder; // control names; the first has the focus when shown
    std::function<void(Window&)> created; // runs before the window is shown
};
