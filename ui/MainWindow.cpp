/*
 * Describes the program's main window as a WindowDefinition whose callbacks capture this
 * MainWindow, so the MainWindow must outlive the window. The created callback stores the Window
 * first. Button handlers then pass the text box, and the file dialog, to Listen and GenerateFile,
 * and the menu opens the settings window modally or destroys the window and ends the program.
 */
#include "ui/MainWindow.h"

#include "app/AppState.h"
#include "app/SpeechOutput.h"
#include "app/SpeechSettings.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"
#include "ui/SettingsWindow.h"

namespace {
constexpr const char* textBox = "编辑框1";
constexpr const char* fileDialog = "通用对话框1";
constexpr int errorIconOkButton = 16;

const Text noVoiceWarning
    = "程序没有检测到已安装的语音库，程序将不能正常运行。请确认你是否已正确安装语音库。"
      "如果你确定已正确安装语音库，但还是看见这个提示，请在百度上搜索TTS修复工具，使用该工具进行修复。";
}

MainWindow::MainWindow(WindowLibrary& library, AppState& appState)
    : library_(library)
    , appState_(appState)
{
}

WindowDefinition MainWindow::Definition()
{
    WindowDefinition window;
    window.name = "MainWindow";
    window.title = "文本转语音";
    window.width = 552;
    window.height = 511;
    window.minimiseButton = true;
    window.closesOnEsc = true;
    window.menu = {
        { "文件", "设置", [this] { OnSettingsSelected(); } },
        { "文件", "退出", [this] { OnExitSelected(); } },
    };

    ControlDefinition text;
    text.kind = ControlKind::EditBox;
    text.name = textBox;
    text.place = { 13, 16, 520, 376 };
    text.lines = EditBoxLines::MultipleWrapped;

    ControlDefinition listen;
    listen.kind = ControlKind::Button;
    listen.name = "试听";
    listen.text = "试听";
    listen.place = { 24, 408, 104, 32 };
    // The edit box is looked up at click time through window_, which the created callback has
    // already set.
    listen.clicked = [this] { Listen(appState_, window_->FindEditBox(textBox)); };

    ControlDefinition generate;
    generate.kind = ControlKind::Button;
    generate.name = "生成文件";
    generate.text = "生成文件";
    generate.place = { 384, 408, 104, 32 };
    generate.clicked = [this] {
        GenerateFile(appState_, window_->FindEditBox(textBox), window_->FindCommonDlg(fileDialog));
    };

    ControlDefinition dialog;
    dialog.kind = ControlKind::CommonDlg;
    dialog.name = fileDialog;
    dialog.place = { 176, 40, 32, 32 };

    window.controls = { text, listen, generate, dialog };
    window.tabOrder = { textBox, "试听", "生成文件" };
    window.created = [this](Window& created) {
        // Stored first, since OnMainWindowCreated and every later handler go through window_.
        window_ = &created;
        OnMainWindowCreated();
    };
    return window;
}

void MainWindow::OnMainWindowCreated()
{
    // A new voice list replaces any earlier one each time the window is created.
    appState_.voiceList = std::make_unique<TextList>(appState_.speechEngine->GetVoiceList());
    if (appState_.voiceList->IsEmpty())
        library_.ShowMessageBox(noVoiceWarning, errorIconOkButton);
    LoadSpeechSettings(appState_);
}

void MainWindow::OnSettingsSelected()
{
    // A local SettingsWindow is enough, because the modal LoadWindow returns only once that window
    // is gone.
    SettingsWindow settings(library_, appState_);
    library_.LoadWindow(settings.Definition(), Modality::Modal);
}

void MainWindow::OnExitSelected()
{
    library_.Destroy(*window_);
    library_.EndProgram(0);
}
