#pragma once

#include <string>
#include <string_view>

class EditBox;
class ComboBox;
class SliderBar;
class CommonDlg;

// A window built by WindowLibrary from its definition. The library owns it; a reference stays
// valid until the window is destroyed. Looking up a name the definition does not hold, or of
// another kind, is a programming error and ends the program through FatalError.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& Name() const = 0;
    virtual EditBox& FindEditBox(std::string_view name) = 0;
    virtual ComboBox& FindComboBox(std::string_view name) = 0;
    virtual SliderBar& FindSliderBar(std::string_view name) = 0;
    virtual CommonDlg& FindCommonDlg(std::string_view name) = 0;
};
