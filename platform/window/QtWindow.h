#pragma once

#include "platform/window/Window.h"
#include "platform/window/WindowDefinition.h"
#include "platform/window/WindowLibrary.h"

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QtCommonDlg;
class QStyle;

// A window built from its definition: a fixed frame whose outer size is the definition's size,
// an optional menu bar, and the controls placed in the client area below it. Object names are
// the definition's names, so tests and accessibility tools find the controls by them.
//
// The window routes the keys before the focused control sees them: Tab and Shift+Tab follow the
// definition's tab order, Esc (when the definition says so) and Alt+F4 close the window, and every
// other key raises the focused control's KeyDown handler, which may keep the key from the control.
// Closing destroys the window at once: it disappears and reports itself gone; the object itself
// goes once none of its handlers is running any more.
class QtWindow final : public QMainWindow, public Window {
    Q_OBJECT

public:
    // The definition must be buildable (IsBuildable). A modal window is a dialog that belongs to
    // the opener (no taskbar button of its own). The slider style must outlive the window.
    QtWindow(const WindowDefinition& definition, Modality modality, QWidget* opener, QStyle* sliderStyle);
    ~QtWindow() override;

    const std::string& Name() const override;
    EditBox& FindEditBox(std::string_view name) override;
    ComboBox& FindComboBox(std::string_view name) override;
    SliderBar& FindSliderBar(std::string_view name) override;
    CommonDlg& FindCommonDlg(std::string_view name) override;

    // Runs the definition's created handler; the window is still invisible.
    void RaiseCreated();
    // Shows the window centred on the primary screen, with the focus in the first control of
    // the tab order.
    void ShowCentred();
    // Hides the window and reports it gone, at once; does nothing the second time.
    void DestroyNow();
    bool IsGone() const { return gone_; }

signals:
    void gone();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Control {
        ControlKind kind = ControlKind::Label;
        QWidget* widget = nullptr; // none for a CommonDlg
        EditBox* editBox = nullptr;
        ComboBox* comboBox = nullptr;
        SliderBar* sliderBar = nullptr;
        std::unique_ptr<QtCommonDlg> commonDlg;
    };
    class HandlerScope;

    void AddMenu(const std::vector<MenuItemDefinition>& items);
    void AddControl(const ControlDefinition& definition, QStyle* sliderStyle);
    Control& Find(std::string_view name, ControlKind kind);
    std::function<void()> Guarded(std::function<void()> handler);
    bool RouteKey(QObject* receiver, const QKeyEvent& event);
    void MoveFocus(bool forward);
    void FitOuterSize();
    void FitToFrame();

    std::string name_;
    std::function<void(Window&)> created_;
    bool closesOnEsc_;
    QSize outerSize_;
    QMargins fittedMargins_;
    QPoint centredFrame_;
    bool centrePending_ = false;
    QWidget* client_;
    std::map<std::string, Control, std::less<>> controls_;
    std::map<const QObject*, KeyDownHandler> keyDownHandlers_;
    std::vector<QWidget*> tabOrder_;
    int runningHandlers_ = 0;
    bool gone_ = false;
    bool deletePending_ = false;
};
