// The keyboard as windows route it: the tab order, Esc, and the KeyDown event with its key codes.

#include "LoadedWindows.h"
#include "TestDefinitions.h"

#include "platform/window/WindowLibrary.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {
// One key-down event as a control's keyDown callback received it: the name of the control that
// heard it, the key code and the modifier flags. The defaulted == lets QCOMPARE match whole
// records, including whole vectors of them.
struct KeyDown {
    QString control;
    int keyCode;
    int modifiers;
    bool operator==(const KeyDown&) const = default;
};

// QCOMPARE uses this overload when two KeyDown values differ, so a failure prints the control,
// code and flags, for example "单行: 65 with 2".
char* toString(const KeyDown& key)
{
    return QTest::toString(
        QStringLiteral("%1: %2 with %3").arg(key.control).arg(key.keyCode).arg(key.modifiers));
}

// Load gives the test window this name, and ShownWindow and ShownControl look it up among the
// top-level widgets by it.
const QString windowName = QStringLiteral("KeyWindow");
}

// Each test slot works on a fresh library from init. It loads the window through Load, presses
// keys with QTest, and then checks the key log and the widgets' state.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabFollowsTheTabOrder();
    void keyCodes_data();
    void keyCodes();
    void discardKeepsTheKeyFromTheControl();
    void esc_data();
    void esc();
    void enterAndSpace();

private:
    // Only esc passes false here; every other test loads a window that Esc closes.
    void Load(bool closesOnEsc = true);
    // Widget names are passed as UTF-8 bytes and turned back into a QString, so callers holding a
    // QString must hand over its toUtf8() form. The result is null if the window is not shown or
    // has no child of that name.
    QWidget* Control(const char* name) const
    {
        return ShownControl<QWidget>(windowName, QString::fromUtf8(name));
    }

    // Recreated by init before each test function and each data row, and destroyed by cleanup.
    std::unique_ptr<WindowLibrary> library_;
    // Every key-down any control heard, in arrival order; the keyDown callbacks installed by Load
    // append to it.
    std::vector<KeyDown> keys_;
    // What the keyDown callbacks return for key code 'A' only; discardKeepsTheKeyFromTheControl
    // switches it to Discard and back.
    KeyAnswer answerForA_ = KeyAnswer::PassOn;
    // Counts clicks on the button; only enterAndSpace reads it.
    int clicks_ = 0;
};

void KeyboardTest::init()
{
    int argc = 0;
    // Zero arguments and a null argv, since the tests need no command line.
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
    keys_.clear();
    answerForA_ = KeyAnswer::PassOn;
    clicks_ = 0;
}

void KeyboardTest::cleanup()
{
    // Destroying the library removes its windows, so the next test starts with none shown.
    library_.reset();
}

// Every focusable control records its key-down events.
void KeyboardTest::Load(bool closesOnEsc)
{
    WindowDefinition window;
    window.name = windowName.toStdString();
    window.width = 400;
    window.height = 300;
    window.closesOnEsc = closesOnEsc;
    ControlDefinition slider = MakeControl(ControlKind::SliderBar, "滑块", { 10, 10, 150, 24 });
    // The button is built apart from the others so that its clicked callback can be set before it
    // is copied into the control list.
    ControlDefinition button = MakeButton("按钮", { 10, 40, 80, 30 });
    button.clicked = [this] { ++clicks_; };
    window.controls = {
        MakeControl(ControlKind::Label, "标签", { 200, 10, 80, 20 }),
        MakeControl(ControlKind::ComboBox, "组合框", { 200, 40, 150, 20 }),
        slider,
        button,
        MakeEdit("单行", { 10, 80, 150, 24 }),
        MakeEdit("多行", { 10, 110, 300, 100 }, EditBoxLines::MultipleWrapped),
    };
    // The callback goes on every control, the label included, and is set after the list is built
    // so that each callback captures its own control's name.
    for (ControlDefinition& control : window.controls) {
        // The name is captured by value as a QString, so the callback does not depend on the
        // definition it was built from.
        control.keyDown = [this, name = QString::fromStdString(control.name)](int keyCode, int modifiers) {
            keys_.push_back({ name, keyCode, modifiers });
            // Key code 'A' is 65, which the keyCodes rows show both a and Shift+A produce. Every
            // other key always passes on.
            return keyCode == 'A' ? answerForA_ : KeyAnswer::PassOn;
        };
    }
    // This order differs from the order of the controls list, and the label is left out, so
    // tabFollowsTheTabOrder can tell that focus follows tabOrder and not the list.
    window.tabOrder = { "单行", "按钮", "组合框", "多行", "滑块" };
    library_->LoadWindow(window, Modality::Modeless);
    QVERIFY(ShownWindow(windowName));
    // Focus arrives asynchronously after the window is shown, so QTRY_COMPARE polls until the
    // first control in tabOrder has it.
    QTRY_COMPARE(QApplication::focusWidget(), Control("单行"));
}

void KeyboardTest::tabFollowsTheTabOrder()
{
    Load();
    // Starting from the first entry, six Tabs walk the rest of tabOrder, wrap from the last entry
    // back to the first, and land on the second.
    const QStringList forward { QStringLiteral("按钮"), QStringLiteral("组合框"), QStringLiteral("多行"),
        QStringLiteral("滑块"), QStringLiteral("单行"), QStringLiteral("按钮") };
    for (const QString& next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // From the second entry, Shift+Tab goes back to the first, wraps to the last entry, and then
    // steps back once more.
    const QStringList backward { QStringLiteral("单行"), QStringLiteral("滑块"), QStringLiteral("多行") };
    for (const QString& previous : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), previous);
    }
    // Tab goes no further: nothing is typed into the text, and no control hears of it except for
    // the Shift presses that came with Shift+Tab.
    QCOMPARE(qobject_cast<QPlainTextEdit*>(Control("多行"))->toPlainText(), QString());
    // The keyCodes rows give 16 for the Shift key pressed alone, so every record here must be a
    // Shift press and never a Tab.
    for (const KeyDown& key : keys_)
        QCOMPARE(key.keyCode, 16);
}

// The flags column in these rows sums Ctrl 1, Shift 2 and Alt 4; Ctrl+Alt gives 5 and all three
// give 7. The keypad modifier adds nothing.
void KeyboardTest::keyCodes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("flags");

    const QString line = QStringLiteral("单行");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Letters arrive as their upper-case codes whatever the Shift state: a and Shift+A both give
    // 65, and Z gives 90.
    QTest::newRow("a") << line << int(Qt::Key_A) << none << 65 << 0;
    QTest::newRow("Shift+A") << line << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 65 << 2;
    QTest::newRow("Ctrl+Alt+Z") << line << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::AltModifier) << 90
                                << 5;
    QTest::newRow("Ctrl+Shift+Alt+Q")
        << line << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << 81 << 7;
    QTest::newRow("0") << line << int(Qt::Key_0) << none << 48 << 0;
    QTest::newRow("9") << line << int(Qt::Key_9) << none << 57 << 0;
    // QTest sends Key_Exclam for Shift+1, yet the expected code is 49, the code of the 1 key, not
    // of the character typed.
    QTest::newRow("Shift+1 is the key 1")
        << line << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 49 << 2;
    // Keypad digits give the same codes as the main digits, 48 to 57.
    QTest::newRow("keypad 0") << line << int(Qt::Key_0) << keypad << 48 << 0;
    QTest::newRow("keypad 7") << line << int(Qt::Key_7) << keypad << 55 << 0;
    // Keypad minus gives the same 189 as the main minus key, and keypad point and slash give 190
    // and 191. Only star and plus have codes of their own, 106 and 107.
    QTest::newRow("keypad minus") << line << int(Qt::Key_Minus) << keypad << 189 << 0;
    QTest::newRow("keypad point") << line << int(Qt::Key_Period) << keypad << 190 << 0;
    QTest::newRow("keypad slash") << line << int(Qt::Key_Slash) << keypad << 191 << 0;
    QTest::newRow("keypad star") << line << int(Qt::Key_Asterisk) << keypad << 106 << 0;
    QTest::newRow("keypad plus") << line << int(Qt::Key_Plus) << keypad << 107 << 0;
    QTest::newRow("minus") << line << int(Qt::Key_Minus) << none << 189 << 0;
    QTest::newRow("Enter") << line << int(Qt::Key_Return) << none << 13 << 0;
    // Return and keypad Enter both give 13, with or without modifiers.
    QTest::newRow("keypad Enter") << line << int(Qt::Key_Enter) << keypad << 13 << 0;
    QTest::newRow("Ctrl+Enter") << line << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << 13 << 1;
    QTest::newRow("Shift+keypad Enter")
        << line << int(Qt::Key_Enter) << (Qt::ShiftModifier | Qt::KeypadModifier) << 13 << 2;
    QTest::newRow("Alt+Enter") << line << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << 13
                               << 4;
    QTest::newRow("F1") << line << int(Qt::Key_F1) << none << 112 << 0;
    QTest::newRow("F12") << line << int(Qt::Key_F12) << none << 123 << 0;
    QTest::newRow("Left") << line << int(Qt::Key_Left) << none << 37 << 0;
    QTest::newRow("Up") << line << int(Qt::Key_Up) << none << 38 << 0;
    QTest::newRow("Right") << line << int(Qt::Key_Right) << none << 39 << 0;
    QTest::newRow("Down") << line << int(Qt::Key_Down) << none << 40 << 0;
    QTest::newRow("Home") << line << int(Qt::Key_Home) << none << 36 << 0;
    QTest::newRow("End") << line << int(Qt::Key_End) << none << 35 << 0;
    QTest::newRow("PageUp") << line << int(Qt::Key_PageUp) << none << 33 << 0;
    QTest::newRow("PageDown") << line << int(Qt::Key_PageDown) << none << 34 << 0;
    QTest::newRow("Insert") << line << int(Qt::Key_Insert) << none << 45 << 0;
    QTest::newRow("Delete") << line << int(Qt::Key_Delete) << none << 46 << 0;
    QTest::newRow("Backspace") << line << int(Qt::Key_Backspace) << none << 8 << 0;
    QTest::newRow("Space") << line << int(Qt::Key_Space) << none << 32 << 0;
    // Ctrl+Tab does not move focus; the control hears it as code 9 with Ctrl's flag.
    QTest::newRow("Ctrl+Tab is no move")
        << line << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 9 << 1;
    // A modifier key pressed alone reports its own flag: Shift gives 16 with 2, Ctrl 17 with 1,
    // and Alt 18 with 4.
    QTest::newRow("Shift itself") << line << int(Qt::Key_Shift) << none << 16 << 2;
    QTest::newRow("Ctrl itself") << line << int(Qt::Key_Control) << none << 17 << 1;
    QTest::newRow("Alt itself") << line << int(Qt::Key_Alt) << none << 18 << 4;
    // These rows check that controls which use the key themselves still report it: Enter in the
    // multi-line box, arrows on the slider and combo box, and Space on the button.
    QTest::newRow("Enter in the text box")
        << QStringLiteral("多行") << int(Qt::Key_Return) << none << 13 << 0;
    QTest::newRow("Right on the slider") << QStringLiteral("滑块") << int(Qt::Key_Right) << none << 39 << 0;
    QTest::newRow("Space on the button") << QStringLiteral("按钮") << int(Qt::Key_Space) << none << 32 << 0;
    QTest::newRow("Down in the combo box")
        << QStringLiteral("组合框") << int(Qt::Key_Down) << none << 40 << 0;
}

void KeyboardTest::keyCodes()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, keyCode);
    QFETCH(int, flags);
    Load();
    QWidget* target = Control(control.toUtf8().constData());
    // Load leaves focus on the first tab stop, so the target is focused explicitly and the test
    // waits until it holds focus.
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key(key), modifiers);
    // The modifier keys come first, each as a key of its own.
    QVERIFY(!keys_.empty());
    QCOMPARE(keys_.back(), (KeyDown { control, keyCode, flags }));
    // Every earlier record must be a modifier press (16, 17 or 18). That proves no other key
    // reached any control before the one under test.
    for (size_t i = 0; i + 1 < keys_.size(); ++i)
        QVERIFY(keys_[i].keyCode == 16 || keys_[i].keyCode == 17 || keys_[i].keyCode == 18);
}

void KeyboardTest::discardKeepsTheKeyFromTheControl()
{
    Load();
    auto* edit = qobject_cast<QLineEdit*>(Control("单行"));
    // With Discard, the callback still records the a, but the edit never receives it, so "bab"
    // leaves "bb".
    answerForA_ = KeyAnswer::Discard;
    QTest::keyClicks(edit, QStringLiteral("bab"));
    QCOMPARE(edit->text(), QStringLiteral("bb"));
    answerForA_ = KeyAnswer::PassOn;
    QTest::keyClick(edit, Qt::Key_A);
    QCOMPARE(edit->text(), QStringLiteral("bba"));
    // b, a and b from keyClicks and the final a give four records: discarding a key stops its
    // delivery, not its recording.
    QCOMPARE(keys_.size(), size_t { 4 });
}

void KeyboardTest::esc_data()
{
    QTest::addColumn<bool>("closesOnEsc");
    QTest::addColumn<QString>("control");
    // Both true rows expect the window gone and no control to hear the key, one from each of two
    // kinds of focused control.
    QTest::newRow("closes from the text box") << true << QStringLiteral("多行");
    QTest::newRow("closes from the combo box") << true << QStringLiteral("组合框");
    // Without closesOnEsc, Esc reaches the focused control as code 27 with no flags, and the
    // window stays.
    QTest::newRow("a key like any other") << false << QStringLiteral("多行");
}

void KeyboardTest::esc()
{
    QFETCH(bool, closesOnEsc);
    QFETCH(QString, control);
    Load(closesOnEsc);
    QWidget* target = Control(control.toUtf8().constData());
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Escape);
    // ShownWindow returns null once the window is no longer visible, so a closed window compares
    // true.
    QCOMPARE(ShownWindow(windowName) == nullptr, closesOnEsc);
    if (closesOnEsc)
        QVERIFY(keys_.empty());
    else
        QCOMPARE(keys_, (std::vector<KeyDown> { { control, 27, 0 } }));
}

// There is no default button: Enter clicks nothing, Space clicks the focused button.
void KeyboardTest::enterAndSpace()
{
    Load();
    QWidget* button = Control("按钮");
    button->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), button);
    // Return and keypad Enter on the focused button leave clicks_ at 0.
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks_, 0);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks_, 1);

    auto* edit = qobject_cast<QLineEdit*>(Control("单行"));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Return in the single-line edit clicks nothing either, because no button acts as the default.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(clicks_, 1);

    auto* text = qobject_cast<QPlainTextEdit*>(Control("多行"));
    text->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), text);
    QTest::keyClicks(text, QStringLiteral("ab"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(text, Qt::Key_C);
    // Each Return and keypad Enter adds one line break to the multi-line box, giving "ab", two
    // breaks, and then "c".
    QCOMPARE(text->toPlainText(), QStringLiteral("ab\n\nc"));
    QCOMPARE(clicks_, 1);
}

// QTEST_MAIN creates the application object and runs every private slot, calling init and cleanup
// around each one.
QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
