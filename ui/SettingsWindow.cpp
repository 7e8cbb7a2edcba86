/*
 * Describes the modal settings window and keeps its controls in step with AppState. When created,
 * it fills the voice box from the voice list and the rate box with -10 to 10, selects the saved
 * values or the first items, and writes the saved volume into the edit box. The volume box and
 * slider mirror each other through their change callbacks. Confirming copies the selections and
 * slider position into AppState, saves them and destroys the window; cancelling only destroys it.
 */
#include "ui/SettingsWindow.h"

#include "app/AppState.h"
#include "app/SpeechSettings.h"
#include "platform/config/NumberText.h"
#include "platform/window/ComboBox.h"
#include "platform/window/EditBox.h"
#include "platform/window/SliderBar.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

namespace {
constexpr const char* voiceBox = "选择声音1";
constexpr const char* rateBox = "设置语速1";
constexpr const char* volumeSlider = "滑块条1";
constexpr const char* volumeBox = "编辑框1";
constexpr int labelFontPixels = 19;
constexpr int enterKey = 13;
constexpr int errorIconOkButton = 16;
constexpr int answeredOk = 0;
constexpr int slowestRate = -10;
constexpr int fastestRate = 10;

ControlDefinition Label(const char* name, const char* text, Rect place)
{
    ControlDefinition label;
    label.kind = ControlKind::Label;
    label.name = name;
    label.text = text;
    label.place = place;
    label.fontPixelHeight = labelFontPixels;
    return label;
}

ControlDefinition Button(const char* name, Rect place, std::function<void()> clicked)
{
    ControlDefinition button;
    button.kind = ControlKind::Button;
    button.name = name;
    button.text = name;
    button.place = place;
    button.fontPixelHeight = labelFontPixels;
    button.clicked = std::move(clicked);
    return button;
}

ControlDefinition Combo(const char* name, Rect place)
{
    ControlDefinition combo;
    combo.kind = ControlKind::ComboBox;
    combo.name = name;
    combo.place = place;
    combo.dropDownHeight = 160;
    return combo;
}

// The first item whose text equals the given one byte for byte, or -1.
int FindItem(const ComboBox& box, int itemCount, const Text& text)
{
    // Only the first itemCount items are compared; callers pass the number of items they added in
    // the creation loops.
    for (int index = 0; index < itemCount; ++index) {
        if (box.GetItemText(index) == text)
            return index;
    }
    return -1;
}
}

SettingsWindow::SettingsWindow(WindowLibrary& library, AppState& appState)
    : library_(library)
    , appState_(appState)
{
}

WindowDefinition SettingsWindow::Definition()
{
    WindowDefinition window;
    window.name = "SettingsWindow";
    window.width = 351;
    window.height = 253;
    window.closesOnEsc = true;

    ControlDefinition slider;
    slider.kind = ControlKind::SliderBar;
    slider.name = volumeSlider;
    slider.place = { 112, 120, 192, 20 };
    slider.slider = { .minimum = 0, .maximum = 100, .lineStep = 1, .pageStep = 5, .tickInterval = 5 };
    slider.positionChanged = [this] { OnVolumeSliderChanged(); };

    ControlDefinition volume;
    volume.kind = ControlKind::EditBox;
    volume.name = volumeBox;
    volume.place = { 304, 126, 24, 24 };
    volume.typed = TypedCharacters::DigitsAndMinus;
    volume.textChanged = [this] { OnVolumeTextChanged(); };
    volume.keyDown = [this](int keyCode, int modifiers) {
        OnVolumeKeyDown(keyCode, modifiers);
        return KeyAnswer::PassOn;
    };

    window.controls = {
        Label("选择声音", "选择声音：", { 8, 13, 88, 40 }),
        Combo(voiceBox, { 112, 20, 192, 20 }),
        Label("设置语速", "设置语速：", { 8, 62, 88, 40 }),
        Combo(rateBox, { 112, 69, 192, 20 }),
        Label("设置音量", "设置音量：", { 8, 111, 88, 40 }),
        slider,
        volume,
        Button("确定", { 16, 168, 104, 32 }, [this] { OnConfirm(); }),
        Button("取消", { 200, 168, 104, 32 }, [this] { OnCancel(); }),
    };
    window.tabOrder = { voiceBox, rateBox, "确定", "取消", volumeSlider, volumeBox };
    window.created = [this](Window& created) {
        window_ = &created;
        OnSettingsWindowCreated();
    };
    return window;
}

void SettingsWindow::OnSettingsWindowCreated()
{
    ComboBox& voices = window_->FindComboBox(voiceBox);
    // The voice list is numbered from 1, and each voice is added with its number as the second
    // argument.
    for (int i = 1; i <= appState_.voiceList->Size(); ++i)
        voices.AddItem(appState_.voiceList->At(i), i);
    ComboBox& rates = window_->FindComboBox(rateBox);
    // This adds twenty-one items, from -10 at index 0 to 10 at index 20.
    for (int rate = slowestRate; rate <= fastestRate; ++rate)
        rates.AddItem(IntToText(rate));

    if (!SettingsFileExists()) {
        // Without a settings file, the item at index 0 of each box is selected.
        voices.SetSelection(0);
        rates.SetSelection(0);
    } else {
        SelectSavedVoice();
        SelectSavedRate();
    }
    // Raises OnVolumeTextChanged, nested: the slider follows, or a volume above 100 is refused
    // while the window is still invisible.
    window_->FindEditBox(volumeBox).SetText(IntToText(appState_.speechVolume));
}

// A saved voice that is no longer installed is offered as an extra last item, so that the user
// sees what is saved and a confirmation without touching the box does not drop it.
void SettingsWindow::SelectSavedVoice()
{
    if (appState_.currentVoice.empty())
        return;
    ComboBox& voices = window_->FindComboBox(voiceBox);
    int index = FindItem(voices, appState_.voiceList->Size(), appState_.currentVoice);
    if (index < 0)
        index = voices.AddItem(appState_.currentVoice);
    voices.SetSelection(index);
}

// Likewise a hand-edited rate outside -10..10 is shown as it is saved.
void SettingsWindow::SelectSavedRate()
{
    ComboBox& rates = window_->FindComboBox(rateBox);
    const Text saved = IntToText(appState_.speechRate);
    // For example, a saved rate of 15 becomes "15", matches none of the 21 items, and is appended
    // at index 21 and selected.
    int index = FindItem(rates, fastestRate - slowestRate + 1, saved);
    if (index < 0)
        index = rates.AddItem(saved);
    rates.SetSelection(index);
}

void SettingsWindow::OnVolumeTextChanged()
{
    EditBox& volume = window_->FindEditBox(volumeBox);
    // A volume of 100 or below, such as "80", moves the slider to 80.
    if (TextToInt(volume.GetText()) <= 100) {
        window_->FindSliderBar(volumeSlider).SetPosition(TextToInt(volume.GetText()));
        return;
    }
    // For a volume above 100, such as "150", the user is told. The text is reset to "100" only
    // when the answer equals answeredOk, and that change raises this method again, which moves the
    // slider to 100.
    if (library_.ShowMessageBox("音量不能大于100", errorIconOkButton, "错误") == answeredOk)
        volume.SetText("100");
}

void SettingsWindow::OnVolumeKeyDown(int keyCode, int /*modifiers*/)
{
    // The enterKey code in the volume box confirms the whole window, as the 确定 button does.
    if (keyCode == enterKey)
        OnConfirm();
}

void SettingsWindow::OnVolumeSliderChanged()
{
    // Setting the text raises OnVolumeTextChanged, which puts the same position back on the
    // slider.
    window_->FindEditBox(volumeBox).SetText(IntToText(window_->FindSliderBar(volumeSlider).GetPosition()));
}

void SettingsWindow::OnConfirm()
{
    const ComboBox& voices = window_->FindComboBox(voiceBox);
    const ComboBox& rates = window_->FindComboBox(rateBox);
    // The selected items' texts are stored, so an appended saved voice or rate is kept when the
    // user confirms without changing it.
    appState_.currentVoice = voices.GetItemText(voices.GetSelection());
    appState_.speechRate = TextToInt(rates.GetItemText(rates.GetSelection()));
    // The volume comes from the slider, which OnVolumeTextChanged keeps at the edit box's value up
    // to 100.
    appState_.speechVolume = window_->FindSliderBar(volumeSlider).GetPosition();
    SaveSpeechSettings(appState_);
    // The settings are saved first, then the window is destroyed; the tests show Destroy is
    // queued, so this handler runs to its end.
    library_.Destroy(*window_);
}

void SettingsWindow::OnCancel()
{
    library_.Destroy(*window_);
}
