// Windows built from their definitions: frame, place, controls, menu, modality and destruction.

#include "LoadedWindows.h"
#include "ModalAnswerer.h"
#include "TestDefinitions.h"

#include "platform/window/EditBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <memory>

// Each test runs against its own WindowLibrary, made in init and reset in cleanup, and finds
// windows and controls by object name through ShownWindow and ShownControl.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void libraryPreparesTheProgram();
    void outerSizeCentredOnScreen_data();
    void outerSizeCentredOnScreen();
    void titleBar_data();
    void titleBar();
    void controlsInTheClientArea();
    void menuItemsRaiseSelected();
    void createdRunsBeforeShowing();
    void focusStartsInFirstOfTabOrder();
    void modalWindowDisablesTheOthers_data();
    void modalWindowDisablesTheOthers();
    void destroyWaitsForTheRunningHandler();
    void windowOutlivesItsRunningHandler();
    void closingDestroysAtOnce_data();
    void closingDestroysAtOnce();

private:
    // Owned here so that cleanup can destroy it before the next init builds another; the handlers
    // inside the tests reach it through this member.
    std::unique_ptr<WindowLibrary> library_;
};

void WindowTest::init()
{
    int argc = 0;
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
}

void WindowTest::cleanup()
{
    library_.reset();
}

void WindowTest::libraryPreparesTheProgram()
{
    // Constructing the library must have set the working directory to the executable's directory,
    // set the application font, kept the program running after its last window closes and
    // installed an icon.
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
    QCOMPARE(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK SC"));
    // The family actually resolved is only checked where that font is installed, since QFontInfo
    // reports a substitute otherwise; the requested family is checked above in every case.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    // This test carries the program's resources, icon included.
    QVERIFY(!QApplication::windowIcon().isNull());
}

void WindowTest::outerSizeCentredOnScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("withMenu");
    // Width and height are the outer size of the window, with the frame and menu bar included.
    QTest::newRow("main window with menu") << 552 << 511 << true;
    QTest::newRow("settings window") << 351 << 253 << false;
    // Odd sizes exercise the integer division in the expected position. On a 1920-pixel-wide
    // screen, (1920 - 301) / 2 gives 809, and the half pixel is dropped.
    QTest::newRow("odd sizes") << 301 << 199 << false;
}

void WindowTest::outerSizeCentredOnScreen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, withMenu);
    WindowDefinition definition = MakeSampleWindow();
    definition.width = width;
    definition.height = height;
    if (withMenu)
        definition.menu = { { "文件", "退出", {} } };
    library_->LoadWindow(definition, Modality::Modeless);

    QWidget* window = ShownWindow(QStringLiteral("SampleWindow"));
    QVERIFY(window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QTRY is used because placement is applied after the window is shown. The expected rectangle
    // is the frame geometry, so the definition's size counts the frame.
    QTRY_COMPARE(window->frameGeometry(),
        QRect((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));
    // The frame is there (the offscreen platform draws a thin one) and lies outside the widget.
    const QMargins frame = window->windowHandle()->frameMargins();
    QVERIFY(!frame.isNull());
    // The widget is smaller than the definition by exactly the frame margins. For example, a
    // 351-wide definition with 1-pixel side frames yields a 349-wide widget.
    QCOMPARE(window->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
        QSize(width, height));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

void WindowTest::titleBar_data()
{
    QTest::addColumn<bool>("minimiseButton");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("main window") << true << QStringLiteral("文本转语音") << QStringLiteral("文本转语音");
    // An empty title must not become the program's name in the title bar.
    QTest::newRow("settings window") << false << QString() << QStringLiteral(" ");
}

void WindowTest::titleBar()
{
    QFETCH(bool, minimiseButton);
    QFETCH(QString, title);
    QFETCH(QString, shownTitle);
    WindowDefinition definition = MakeSampleWindow();
    definition.minimiseButton = minimiseButton;
    definition.title = title.toStdString();
    library_->LoadWindow(definition, Modality::Modeless);

    QWidget* window = ShownWindow(QStringLiteral("SampleWindow"));
    QVERIFY(window);
    const Qt::WindowFlags flags = window->windowFlags();
    // Only the minimise button follows the definition: in both rows the maximise button is absent,
    // and the close button and system menu are present.
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimiseButton);
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(window->windowTitle(), shownTitle);
}

void WindowTest::controlsInTheClientArea()
{
    WindowDefinition definition = MakeSampleWindow();
    definition.menu = { { "文件", "退出", {} } };
    library_->LoadWindow(definition, Modality::Modeless);
    auto* window = qobject_cast<QMainWindow*>(ShownWindow(QStringLiteral("SampleWindow")));
    QVERIFY(window);

    // The client area starts below the menu bar and has the button-face colour.
    QWidget* client = window->centralWidget();
    // QTRY is used because the menu bar has its height only once it is laid out. Control places
    // are relative to this client area, not to the window's top.
    QTRY_COMPARE(client->y(), window->menuBar()->height());
    QVERIFY(client->autoFillBackground());
    // The client widget fills its own background with the application's button colour rather than
    // its window colour.
    QCOMPARE(client->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));

    for (const ControlDefinition& control : definition.controls) {
        QWidget* widget = client->findChild<QWidget*>(QString::fromStdString(control.name));
        // A CommonDlg control creates no child widget, so after checking that no widget carries
        // its name it is skipped.
        if (control.kind == ControlKind::CommonDlg) {
            QVERIFY2(!widget, "the file dialog control has no face");
            continue;
        }
        QVERIFY2(widget, control.name.c_str());
        QCOMPARE(widget->parentWidget(), client);
        const Rect& place = control.place;
        QCOMPARE(widget->pos(), QPoint(place.left, place.top));
        QCOMPARE(widget->width(), place.width);
        // A combo box is checked for position and width only; its height is not compared.
        if (control.kind != ControlKind::ComboBox)
            QCOMPARE(widget->height(), place.height);
    }

    auto* label = client->findChild<QLabel*>(QStringLiteral("标签"));
    QCOMPARE(label->text(), QStringLiteral("选择声音："));
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->font().pixelSize(), 19);
    QCOMPARE(label->font().weight(), QFont::Normal);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    auto* button = client->findChild<QPushButton*>(QStringLiteral("确定"));
    QCOMPARE(button->text(), QStringLiteral("确定"));
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());

    auto* combo = client->findChild<QComboBox*>(QStringLiteral("选择声音1"));
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->count(), 0);

    auto* slider = client->findChild<QSlider*>(QStringLiteral("滑块条1"));
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 5);
    QCOMPARE(slider->tickPosition(), QSlider::TicksAbove);
    QCOMPARE(slider->tickInterval(), 5);

    auto* edit = client->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    QVERIFY(edit->hasFrame());
    // The limit is far above QLineEdit's default of 32767 characters.
    QVERIFY(edit->maxLength() > 1'000'000);
}

void WindowTest::menuItemsRaiseSelected()
{
    QStringList selected;
    WindowDefinition definition = MakeSampleWindow();
    definition.menu = {
        { "文件", "设置", [&] { selected.push_back(QStringLiteral("设置")); } },
        { "文件", "退出", [&] { selected.push_back(QStringLiteral("退出")); } },
        { "R&D", "A&B", [&] { selected.push_back(QStringLiteral("A&B")); } },
    };
    library_->LoadWindow(definition, Modality::Modeless);
    auto* window = qobject_cast<QMainWindow*>(ShownWindow(QStringLiteral("SampleWindow")));
    QVERIFY(window);

    const QList<QAction*> menus = window->menuBar()->actions();
    // There are two top-level menus because the first two items share the menu 文件 and are grouped
    // under it in definition order.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("文件"));
    // No access keys: an ampersand is shown as it is.
    QCOMPARE(menus[1]->text(), QStringLiteral("R&&D"));
    const QList<QAction*> items = menus[0]->menu()->actions();
    QCOMPARE(items.size(), 2);
    // Triggers each of the three items in menu order; the comparison below shows each ran its own
    // callback once, in that order.
    for (QAction* item : menus[0]->menu()->actions() + menus[1]->menu()->actions()) {
        QVERIFY(item->shortcut().isEmpty());
        item->trigger();
    }
    QCOMPARE(
        selected, (QStringList { QStringLiteral("设置"), QStringLiteral("退出"), QStringLiteral("A&B") }));
}

void WindowTest::createdRunsBeforeShowing()
{
    // Starts true so that a created callback that never runs fails the check below.
    bool visibleWhenCreated = true;
    int answer = -1;
    QString text;
    WindowDefinition definition = MakeSampleWindow();
    definition.created = [&](Window& window) {
        // Recorded inside the creation callback, where the window must not be shown yet.
        visibleWhenCreated = ShownWindow(QStringLiteral("SampleWindow")) != nullptr;
        // A message box runs its own events inside the creation.
        answer = library_->ShowMessageBox("没有语音库", 16);
        window.FindEditBox("编辑框1").SetText("80");
    };
    // Made before LoadStartupWindow because the message box opens and waits inside that call, and
    // the answerer's timer fires in the box's own event loop.
    ModalAnswerer answerer;
    answerer.On<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        // Clicking the first button ends the box; the test expects that answer to be 0.
        box->buttons().first()->click();
    });
    library_->LoadStartupWindow(definition);
    QVERIFY(!visibleWhenCreated);
    QCOMPARE(answer, 0);
    QCOMPARE(text, QStringLiteral("没有语音库"));
    QVERIFY(ShownWindow(QStringLiteral("SampleWindow")));
    QCOMPARE(ShownControl<QLineEdit>(QStringLiteral("SampleWindow"), QStringLiteral("编辑框1"))->text(),
        QStringLiteral("80"));
}

void WindowTest::focusStartsInFirstOfTabOrder()
{
    WindowDefinition definition = MakeSampleWindow();
    // Here the edit box, not the combo box, comes first in the tab order, so it must get the focus
    // when the window appears.
    definition.tabOrder = { "编辑框1", "确定" };
    library_->LoadWindow(definition, Modality::Modeless);
    QWidget* edit = ShownControl<QLineEdit>(QStringLiteral("SampleWindow"), QStringLiteral("编辑框1"));
    QVERIFY(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
}

void WindowTest::modalWindowDisablesTheOthers_data()
{
    QTest::addColumn<bool>("byHandler");
    QTest::newRow("closed by its close button") << false;
    QTest::newRow("destroyed by its own handler") << true;
}

// A modal window disables every other window of the program for as long as it exists, gives
// each its former state back, and only then does LoadWindow return.
void WindowTest::modalWindowDisablesTheOthers()
{
    QFETCH(bool, byHandler);
    WindowDefinition main = MakeSampleWindow();
    main.menu = { { "文件", "设置", {} } };
    library_->LoadWindow(main, Modality::Modeless);
    WindowDefinition disabled = MakeSampleWindow();
    disabled.name = "DisabledWindow";
    library_->LoadWindow(disabled, Modality::Modeless);
    QWidget* mainWindow = ShownWindow(QStringLiteral("SampleWindow"));
    QWidget* disabledWindow = ShownWindow(QStringLiteral("DisabledWindow"));
    // Disabled beforehand so the test can tell restoring each window's former state apart from
    // enabling every window.
    disabledWindow->setEnabled(false);
    // The main window starts as an ordinary top-level window with no transient parent, so any
    // parent seen later comes from the modal loading.
    QVERIFY(mainWindow->windowHandle()->transientParent() == nullptr);
    QCOMPARE(mainWindow->windowType(), Qt::Window);
    mainWindow->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), mainWindow);

    // Each field starts at the opposite of its expected value, so the checks fail if the
    // answerer's action never runs.
    struct Seen {
        bool mainEnabled = true;
        bool disabledEnabled = true;
        bool modalEnabled = false;
        Qt::WindowType type = Qt::Widget;
        bool transientForMain = false;
    } seen;
    bool returned = false;
    WindowDefinition settings = MakeSampleWindow();
    settings.name = "ModalWindow";
    Window* modalWindow = nullptr;
    // The created callback hands out the Window so the cancel handler can destroy it.
    settings.created = [&modalWindow](Window& created) { modalWindow = &created; };
    for (ControlDefinition& control : settings.controls) {
        if (control.name == "取消")
            control.clicked = [&] { library_->Destroy(*modalWindow); };
    }
    ModalAnswerer answerer;
    // QWidget matches any modal widget, so the first modal window that appears is answered.
    answerer.On<QWidget>([&](QWidget* modal) {
        seen = { mainWindow->isEnabled(), disabledWindow->isEnabled(), modal->isEnabled(),
            modal->windowType(), modal->windowHandle()->transientParent() == mainWindow->windowHandle() };
        // A failing QVERIFY here only returns from the lambda, but QtTest still records the
        // failure.
        QVERIFY(!returned);
        // Either the cancel handler, which calls Destroy, does the closing, or the platform window
        // is asked to close as its close button would.
        if (byHandler)
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("取消")), Qt::LeftButton);
        else
            modal->windowHandle()->close();
    });
    // Blocks until the modal window is gone; the answerer acts from the event loop running inside
    // this call.
    library_->LoadWindow(settings, Modality::Modal);
    returned = true;

    QVERIFY(answerer.Done());
    QVERIFY(!seen.mainEnabled);
    QVERIFY(!seen.disabledEnabled);
    QVERIFY(seen.modalEnabled);
    QCOMPARE(seen.type, Qt::Dialog);
    QVERIFY(seen.transientForMain);
    // Afterwards the main window is enabled again, while the window disabled beforehand stays
    // disabled.
    QVERIFY(mainWindow->isEnabled());
    QVERIFY(!disabledWindow->isEnabled());
    QVERIFY(!ShownWindow(QStringLiteral("ModalWindow")));
}

// Destroy is queued: the window stays while the handler that asked for it runs to its end.
void WindowTest::destroyWaitsForTheRunningHandler()
{
    Window* loaded = nullptr;
    bool shownAfterDestroy = false;
    bool handlerEnded = false;
    WindowDefinition definition = MakeSampleWindow();
    definition.created = [&](Window& window) { loaded = &window; };
    for (ControlDefinition& control : definition.controls) {
        if (control.name == "取消") {
            control.clicked = [&] {
                library_->Destroy(*loaded);
                // Sampled after Destroy but still inside the handler, where the window must still
                // be shown.
                shownAfterDestroy = ShownWindow(QStringLiteral("SampleWindow")) != nullptr;
                handlerEnded = true;
            };
        }
    }
    library_->LoadWindow(definition, Modality::Modeless);
    QPointer<QWidget> window = ShownWindow(QStringLiteral("SampleWindow"));
    // mouseClick delivers the click synchronously, so the handler has finished by the time it
    // returns.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("取消")), Qt::LeftButton);
    QVERIFY(handlerEnded);
    QVERIFY(shownAfterDestroy);
    QVERIFY(window && window->isVisible());
    // The queued destruction happens once control returns to the event loop, which QTRY_VERIFY
    // spins.
    QTRY_VERIFY(window.isNull());
}

// A handler that destroys its window and then shows a message box: the box's event loop takes up
// the destruction, the window disappears, but the object stays until the handler has returned.
void WindowTest::windowOutlivesItsRunningHandler()
{
    Window* loaded = nullptr;
    QPointer<QWidget> window;
    bool hiddenDuringBox = false;
    bool aliveAfterBox = false;
    WindowDefinition definition = MakeSampleWindow();
    definition.created = [&](Window& created) { loaded = &created; };
    for (ControlDefinition& control : definition.controls) {
        if (control.name == "确定") {
            control.clicked = [&] {
                library_->Destroy(*loaded);
                library_->ShowMessageBox("已保存", 64);
                // Read after the box closes but still inside the handler; the box's event loop
                // must not have deleted the window object.
                aliveAfterBox = !window.isNull();
            };
        }
    }
    library_->LoadWindow(definition, Modality::Modeless);
    // Assigned after loading, and the click handler reads this QPointer through its reference
    // capture.
    window = ShownWindow(QStringLiteral("SampleWindow"));
    QVERIFY(window);
    ModalAnswerer answerer;
    answerer.On<QMessageBox>([&](QMessageBox* box) {
        // QTRY spins events until the window is hidden or already deleted.
        QTRY_VERIFY(!window || !window->isVisible());
        hiddenDuringBox = true;
        box->buttons().first()->click();
    });
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("确定")), Qt::LeftButton);
    QVERIFY(hiddenDuringBox);
    QVERIFY(aliveAfterBox);
    QTRY_VERIFY(window.isNull());
}

void WindowTest::closingDestroysAtOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << QStringLiteral("close");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("Alt+F4") << QStringLiteral("alt+f4");
}

// Closing asks nobody: the window is gone before the close request returns, and the modal
// LoadWindow that showed it returns.
void WindowTest::closingDestroysAtOnce()
{
    QFETCH(QString, way);
    WindowDefinition definition = MakeSampleWindow();
    // Only the edit box is in the tab order, so it takes the focus and receives the Esc and Alt+F4
    // key clicks.
    definition.tabOrder = { "编辑框1" };
    bool goneRightAfterClosing = false;
    QPointer<QWidget> closed;
    ModalAnswerer answerer;
    answerer.On<QWidget>([&](QWidget* window) {
        closed = window;
        // Waits for the focus first, since the keys are sent to whichever widget holds it.
        QTRY_COMPARE(QApplication::focusWidget(), window->findChild<QLineEdit*>(QStringLiteral("编辑框1")));
        if (way == QStringLiteral("close"))
            window->windowHandle()->close();
        else if (way == QStringLiteral("esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
        // Checked without waiting: the window must already be hidden when the close request
        // returns.
        goneRightAfterClosing = !window->isVisible();
    });
    library_->LoadWindow(definition, Modality::Modal);
    // LoadWindow returning shows the modal window ended, and Done shows the single step acted.
    QVERIFY(answerer.Done());
    QVERIFY(goneRightAfterClosing);
    // Deletion of the widget object itself may come later, so the test waits for it.
    QTRY_VERIFY(closed.isNull());
}

// Generates main, which runs each private slot as a test, with init before it and cleanup after
// it.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
