#include "platform/window/QtWindow.h"

#include "platform/window/FatalError.h"
#include "platform/window/QtComboBox.h"
#include "platform/window/QtCommonDlg.h"
#include "platform/window/QtLineEdit.h"
#include "platform/window/QtSliderBar.h"
#include "platform/window/QtText.h"
#include "platform/window/QtTextEdit.h"
#include "platform/window/VirtualKeyCode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

// While a handler of the window runs, the window object stays: a handler may open a message box
// or a modal window whose event loop would otherwise delete the window under it.
class QtWindow::HandlerScope {
public:
    explicit HandlerScope(QtWindow& window)
        : window_(window)
    {
        ++window_.runningHandlers_;
    }
    ~HandlerScope()
    {
        if (--window_.runningHandlers_ == 0 && window_.deletePending_)
            window_.deleteLater();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    QtWindow& window_;
};

namespace {
// Menu items and buttons have no access keys: a "&" in their text is shown as it is.
QString WithoutAccessKeys(const Text& text)
{
    return ToQString(text).replace(u'&', QStringLiteral("&&"));
}

void ApplyFont(QWidget& widget, int pixelHeight)
{
    if (pixelHeight <= 0)
        return;
    QFont font = widget.font();
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    widget.setFont(font);
}
}

QtWindow::QtWindow(
    const WindowDefinition& definition, Modality modality, QWidget* opener, QStyle* sliderStyle)
    : name_(definition.name)
    , created_(definition.created)
    , closesOnEsc_(definition.closesOnEsc)
    , outerSize_(definition.width, definition.height)
    , client_(new QWidget(this))
{
    setObjectName(ToQString(definition.name));
    // An empty title would make the platform show the program's name instead; a blank shows none.
    setWindowTitle(definition.title.empty() ? QStringLiteral(" ") : ToQString(definition.title));

    Qt::WindowFlags flags = (modality == Modality::Modal ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (definition.minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);

    AddMenu(definition.menu);
    for (const ControlDefinition& control : definition.controls)
        AddControl(control, sliderStyle);
    for (const std::string& name : definition.tabOrder)
        tabOrder_.push_back(controls_.find(name)->second.widget);

    // A modal window is a dialog of the window that opened it: it stays above it and gets no
    // taskbar button of its own. The transient parent is set on the platform window only, since
    // a parent widget would make the window share the opener's disabled state.
    if (modality == Modality::Modal) {
        setWindowModality(Qt::ApplicationModal);
        if (opener) {
            winId();
            windowHandle()->setTransientParent(opener->windowHandle());
        }
    }
}

QtWindow::~QtWindow() = default;

void QtWindow::AddMenu(const std::vector<MenuItemDefinition>& items)
{
    if (items.empty())
        return;
    // A desktop-wide menu bar would take the menu out of the window and change its client area.
    menuBar()->setNativeMenuBar(false);
    std::map<Text, QMenu*> menus;
    for (const MenuItemDefinition& item : items) {
        QMenu*& menu = menus[item.menu];
        if (!menu)
            menu = menuBar()->addMenu(WithoutAccessKeys(item.menu));
        QAction* action = menu->addAction(WithoutAccessKeys(item.item));
        if (auto selected = Guarded(item.selected))
            connect(action, &QAction::triggered, this, [selected] { selected(); });
    }
}

void QtWindow::AddControl(const ControlDefinition& definition, QStyle* sliderStyle)
{
    Control control;
    control.kind = definition.kind;
    switch (definition.kind) {
    case ControlKind::EditBox:
        if (definition.lines == EditBoxLines::MultipleWrapped) {
            auto* edit = new QtTextEdit(Guarded(definition.textChanged), client_);
            control.widget = edit;
            control.editBox = edit;
        } else {
            auto* edit = new QtLineEdit(definition.typed, Guarded(definition.textChanged), client_);
            control.widget = edit;
            control.editBox = edit;
        }
        break;
    case ControlKind::Button: {
        auto* button = new QPushButton(WithoutAccessKeys(definition.text), client_);
        button->setAutoDefault(false);
        button->setDefault(false);
        if (auto clicked = Guarded(definition.clicked))
            connect(button, &QPushButton::clicked, this, [clicked] { clicked(); });
        control.widget = button;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(ToQString(definition.text), client_);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(false);
        control.widget = label;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QtComboBox(definition.dropDownHeight, client_);
        control.widget = combo;
        control.comboBox = combo;
        break;
    }
    case ControlKind::SliderBar: {
        auto* slider
            = new QtSliderBar(definition.slider, Guarded(definition.positionChanged), sliderStyle, client_);
        control.widget = slider;
        control.sliderBar = slider;
        break;
    }
    case ControlKind::CommonDlg:
        control.commonDlg = std::make_unique<QtCommonDlg>(this);
        break;
    }

    if (QWidget* widget = control.widget) {
        widget->setObjectName(ToQString(definition.name));
        ApplyFont(*widget, definition.fontPixelHeight);
        const Rect& place = definition.place;
        int height = place.height;
        // A drop-down list's height in its definition counts the opened list as well; the field
        // takes the height its font needs.
        if (definition.kind == ControlKind::ComboBox)
            height = std::min(widget->sizeHint().height(), std::max(place.height, definition.dropDownHeight));
        widget->setGeometry(place.left, place.top, place.width, height);
        if (widget->focusPolicy() != Qt::NoFocus) {
            widget->installEventFilter(this);
            if (definition.keyDown)
                keyDownHandlers_[widget] = definition.keyDown;
        }
    }
    controls_.emplace(definition.name, std::move(control));
}

std::function<void()> QtWindow::Guarded(std::function<void()> handler)
{
    if (!handler)
        return {};
    return [this, handler = std::move(handler)] {
        const HandlerScope scope(*this);
        handler();
    };
}

const std::string& QtWindow::Name() const
{
    return name_;
}

QtWindow::Control& QtWindow::Find(std::string_view name, ControlKind kind)
{
    const auto found = controls_.find(name);
    if (found == controls_.end() || found->second.kind != kind)
        FatalError("窗口“" + name_ + "”中没有这个组件：" + std::string(name), 0);
    return found->second;
}

EditBox& QtWindow::FindEditBox(std::string_view name)
{
    return *Find(name, ControlKind::EditBox).editBox;
}

ComboBox& QtWindow::FindComboBox(std::string_view name)
{
    return *Find(name, ControlKind::ComboBox).comboBox;
}

SliderBar& QtWindow::FindSliderBar(std::string_view name)
{
    return *Find(name, ControlKind::SliderBar).sliderBar;
}

CommonDlg& QtWindow::FindCommonDlg(std::string_view name)
{
    return *Find(name, ControlKind::CommonDlg).commonDlg;
}

void QtWindow::RaiseCreated()
{
    if (!created_)
        return;
    const HandlerScope scope(*this);
    created_(*this);
}

void QtWindow::ShowCentred()
{
    // The platform window is made first, so that a platform that knows its frame before showing
    // (the offscreen one does) gets the outer size right from the start.
    winId();
    FitOuterSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    centredFrame_ = QPoint(screen.x() + (screen.width() - outerSize_.width()) / 2,
        screen.y() + (screen.height() - outerSize_.height()) / 2);
    // The position of a top-level widget is that of its frame, as far as the frame is known now.
    // Under a window manager it is not known until the window has been framed: the position then
    // lands on the client area, so the window is placed once more when the frame shows up.
    move(centredFrame_);
    centrePending_ = fittedMargins_.isNull();
    if (!tabOrder_.empty())
        tabOrder_.front()->setFocus(Qt::OtherFocusReason);
    show();
    raise();
    activateWindow();
}

// The frame's size is known only once the window manager has framed the window; until then the
// client area takes the whole outer size, and it shrinks when the frame shows up.
void QtWindow::FitOuterSize()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    fittedMargins_ = frame;
    setFixedSize(std::max(1, outerSize_.width() - frame.left() - frame.right()),
        std::max(1, outerSize_.height() - frame.top() - frame.bottom()));
}

// Once only: a frame that changes later (a theme switch) must not pull back a window the user moved.
void QtWindow::FitToFrame()
{
    FitOuterSize();
    if (centrePending_ && !fittedMargins_.isNull()) {
        centrePending_ = false;
        // The client area's place, which window managers honour more consistently than a frame's.
        windowHandle()->setPosition(centredFrame_ + QPoint(fittedMargins_.left(), fittedMargins_.top()));
    }
}

void QtWindow::DestroyNow()
{
    if (gone_)
        return;
    gone_ = true;
    hide();
    emit gone();
    if (runningHandlers_ == 0)
        deleteLater();
    else
        deletePending_ = true;
}

void QtWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    DestroyNow();
}

bool QtWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Reaches the window itself only when no control has the focus, or when the focused
        // control has let a key go by.
        if (!gone_ && RouteKey(this, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        if (!gone_ && windowHandle() && windowHandle()->frameMargins() != fittedMargins_)
            FitToFrame();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !gone_)
        return RouteKey(watched, *static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool QtWindow::RouteKey(QObject* receiver, const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool tabKey = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tabKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        MoveFocus(key == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier));
        return true;
    }
    if ((key == Qt::Key_Escape && closesOnEsc_)
        || (key == Qt::Key_F4 && modifiers.testFlag(Qt::AltModifier))) {
        close();
        return true;
    }
    if (receiver == this)
        return false;
    const auto handler = keyDownHandlers_.find(receiver);
    if (handler == keyDownHandlers_.end())
        return false;
    const HandlerScope scope(*this);
    const KeyDownHandler keyDown = handler->second;
    return keyDown(VirtualKeyCode(key, modifiers), KeyModifierFlags(key, modifiers)) == KeyAnswer::Discard;
}

void QtWindow::MoveFocus(bool forward)
{
    const int count = static_cast<int>(tabOrder_.size());
    if (count == 0)
        return;
    const auto current = std::find(tabOrder_.begin(), tabOrder_.end(), focusWidget());
    const int from
        = current != tabOrder_.end() ? static_cast<int>(current - tabOrder_.begin()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        const int index = ((forward ? from + step : from - step) % count + count) % count;
        QWidget* candidate = tabOrder_[static_cast<size_t>(index)];
        if (candidate->isEnabled() && candidate->isVisibleTo(this)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
