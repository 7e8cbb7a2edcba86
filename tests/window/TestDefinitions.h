/*
 * Builds the window definitions the window tests load. MakeControl sets kind, name and place,
 * MakeEdit and MakeButton add their own fields on top of it, and MakeSampleWindow assembles a
 * fixed 351 by 253 window whose controls the tests then find by name.
 */
#pragma once

#include "platform/window/WindowDefinition.h"

#include <string>
#include <utility>

// Small builders for the window definitions the tests load.
inline ControlDefinition MakeControl(ControlKind kind, std::string name, Rect place)
{
    ControlDefinition control;
    control.kind = kind;
    control.name = std::move(name);
    control.place = place;
    return control;
}

inline ControlDefinition MakeEdit(std::string name, Rect place, EditBoxLines lines = EditBoxLines::Single,
    TypedCharacters typed = TypedCharacters::Any)
{
    ControlDefinition edit = MakeControl(ControlKind::EditBox, std::move(name), place);
    edit.lines = lines;
    edit.typed = typed;
    return edit;
}

inline ControlDefinition MakeButton(std::string name, Rect place)
{
    // The name is copied here before it is moved into the button text below. Swapping the two
    // would pass a moved-from string as the control name.
    ControlDefinition button = MakeControl(ControlKind::Button, name, place);
    button.text = std::move(name);
    return button;
}

// A window with one control of every kind, in the shape of the program's settings window.
inline WindowDefinition MakeSampleWindow()
{
    WindowDefinition window;
    window.name = "SampleWindow";
    window.title = "样例";
    window.width = 351;
    window.height = 253;
    ControlDefinition label = MakeControl(ControlKind::Label, "标签", { 8, 13, 88, 40 });
    label.text = "选择声音：";
    label.fontPixelHeight = 19;
    ControlDefinition slider = MakeControl(ControlKind::SliderBar, "滑块条1", { 112, 120, 192, 20 });
    // These are the same range and steps as the settings window's volume slider;
    // controlsInTheClientArea checks each value.
    slider.slider = { .minimum = 0, .maximum = 100, .lineStep = 1, .pageStep = 5, .tickInterval = 5 };
    window.controls = {
        label,
        MakeControl(ControlKind::ComboBox, "选择声音1", { 112, 20, 192, 20 }),
        slider,
        MakeEdit("编辑框1", { 304, 126, 24, 24 }),
        MakeButton("确定", { 16, 168, 104, 32 }),
        MakeButton("取消", { 200, 168, 104, 32 }),
        MakeControl(ControlKind::CommonDlg, "通用对话框1", { 176, 40, 32, 32 }),
    };
    // Only five of the seven controls are listed: the label and the common dialog are not in the
    // tab order.
    window.tabOrder = { "选择声音1", "确定", "取消", "滑块条1", "编辑框1" };
    return window;
}
