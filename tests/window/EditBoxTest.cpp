// Edit boxes: the text, the TextChanged event, Chinese input, the digits filter, and the several-
// line box's wrapping, scrolling and selection.

#include "LoadedWindows.h"
#include "TestDefinitions.h"

#include "platform/window/EditBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

// Lets EditBoxLines be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(EditBoxLines)

namespace {
const QString windowName = QStringLiteral("EditWindow");
const char* const boxName = "编辑框1";

// Simulates an input method committing a finished string, the path Chinese input takes, without
// any key events; sendEvent delivers it synchronously.
void Commit(QWidget* target, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}
}

class EditBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setTextRaisesTextChangedOnce_data();
    void setTextRaisesTextChangedOnce();
    void typingRaisesTextChanged_data();
    void typingRaisesTextChanged();
    void setTextInsideTextChangedNests_data();
    void setTextInsideTextChangedNests();
    void chineseText_data();
    void chineseText();
    void digitsAndMinus();
    void noLengthLimit();
    void severalLinesWrapWithoutScrollBars();
    void selectionHiddenWithoutFocus();

private:
    // Loads a window with the box and a button; returns the box's widget once it has the focus.
    QWidget* Load(EditBoxLines lines, TypedCharacters typed = TypedCharacters::Any);
    EditBox& Box() { return window_->FindEditBox(boxName); }

    std::unique_ptr<WindowLibrary> library_;
    Window* window_ = nullptr;
    // Per-test hook reached through the box's textChanged callback; when it is null, events are
    // ignored.
    std::function<void()> onTextChanged_;
};

void EditBoxTest::init()
{
    int argc = 0;
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
    // Cleared before each test because the previous test's lambda captured locals that no longer
    // exist.
    onTextChanged_ = nullptr;
}

void EditBoxTest::cleanup()
{
    library_.reset();
    window_ = nullptr;
}

QWidget* EditBoxTest::Load(EditBoxLines lines, TypedCharacters typed)
{
    WindowDefinition window;
    window.name = windowName.toStdString();
    window.width = 552;
    window.height = 511;
    ControlDefinition box = MakeEdit(boxName, { 13, 16, 520, 376 }, lines, typed);
    // The single-line box keeps the position and width but gets the height of one line, 24 in
    // place of 376.
    if (lines == EditBoxLines::Single)
        box.place.height = 24;
    // The definition captures only this, so each test can swap onTextChanged_ after loading.
    box.textChanged = [this] {
        if (onTextChanged_)
            onTextChanged_();
    };
    window.controls = { box, MakeButton("按钮", { 24, 408, 104, 32 }) };
    // The box comes first in the tab order so it takes the focus; the button gives Tab and
    // setFocus somewhere to go.
    window.tabOrder = { boxName, "按钮" };
    window.created = [this](Window& created) { window_ = &created; };
    library_->LoadWindow(window, Modality::Modeless);
    QWidget* widget = ShownControl<QWidget>(windowName, QString::fromUtf8(boxName));
    // Returns null if the widget is missing or never gets the focus, so the callers' QVERIFY fails
    // instead of sending keys to the wrong widget.
    if (!widget || !QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }))
        return nullptr;
    return widget;
}

void EditBoxTest::setTextRaisesTextChangedOnce_data()
{
    QTest::addColumn<EditBoxLines>("lines");
    QTest::newRow("one line") << EditBoxLines::Single;
    QTest::newRow("several lines") << EditBoxLines::MultipleWrapped;
}

// Exactly once per SetText, also when nothing changes, and inside the call.
void EditBoxTest::setTextRaisesTextChangedOnce()
{
    QFETCH(EditBoxLines, lines);
    QVERIFY(Load(lines));
    QStringList seen;
    // Set only around each SetText call, so the check inside the hook proves the event is raised
    // during the call, not later.
    bool insideSetText = false;
    onTextChanged_ = [&] {
        QVERIFY(insideSetText);
        seen.push_back(QString::fromStdString(Box().GetText()));
    };
    for (const char* text : { "abc", "abc", "", "" }) {
        insideSetText = true;
        Box().SetText(text);
        insideSetText = false;
    }
    // Four calls give four events, including the repeated "abc" and the repeated empty text.
    QCOMPARE(seen, (QStringList { QStringLiteral("abc"), QStringLiteral("abc"), QString(), QString() }));
}

void EditBoxTest::typingRaisesTextChanged_data()
{
    // Reuses the same one-line and several-line rows.
    setTextRaisesTextChangedOnce_data();
}

void EditBoxTest::typingRaisesTextChanged()
{
    QFETCH(EditBoxLines, lines);
    QWidget* widget = Load(lines);
    QVERIFY(widget);
    QStringList seen;
    onTextChanged_ = [&] { seen.push_back(QString::fromStdString(Box().GetText())); };
    QTest::keyClicks(widget, QStringLiteral("15"));
    QTest::keyClick(widget, Qt::Key_Backspace);
    QTest::keyClick(widget, Qt::Key_Left); // moves the caret, changes nothing
    // Each character typed and the backspace raise one event each; the Left key raises none, so
    // there are three.
    QCOMPARE(seen, (QStringList { QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("1") }));
}

void EditBoxTest::setTextInsideTextChangedNests_data()
{
    setTextRaisesTextChangedOnce_data();
}

// The volume box's pattern: a handler that corrects the text runs once more, nested, and the
// correction is what stays.
void EditBoxTest::setTextInsideTextChangedNests()
{
    QFETCH(EditBoxLines, lines);
    QWidget* widget = Load(lines);
    QVERIFY(widget);
    QStringList trace;
    onTextChanged_ = [&] {
        const QString text = QString::fromStdString(Box().GetText());
        trace.push_back(QStringLiteral("enter ") + text);
        if (text.toInt() > 100)
            Box().SetText("100");
        trace.push_back(QStringLiteral("leave ") + text);
    };
    QTest::keyClicks(widget, QStringLiteral("150"));
    // At 150 the handler's SetText raises a nested enter/leave for 100 before the outer call
    // leaves; the outer pass still reports its old text, 150.
    QCOMPARE(trace,
        (QStringList { QStringLiteral("enter 1"), QStringLiteral("leave 1"), QStringLiteral("enter 15"),
            QStringLiteral("leave 15"), QStringLiteral("enter 150"), QStringLiteral("enter 100"),
            QStringLiteral("leave 100"), QStringLiteral("leave 150") }));
    QCOMPARE(Box().GetText(), "100");

    trace.clear();
    // SetText from code nests the same way as typing does.
    Box().SetText("200");
    QCOMPARE(trace,
        (QStringList { QStringLiteral("enter 200"), QStringLiteral("enter 100"), QStringLiteral("leave 100"),
            QStringLiteral("leave 200") }));
    QCOMPARE(Box().GetText(), "100");
}

void EditBoxTest::chineseText_data()
{
    QTest::addColumn<EditBoxLines>("lines");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    // Han, full-width punctuation, a character outside the basic plane, a no-break space, Latin.
    const QString mixed = QStringLiteral("你好，世界！𠀀 Hello\u00A0world");
    for (const auto& [lines, name] : { std::pair { EditBoxLines::Single, "one line" },
             std::pair { EditBoxLines::MultipleWrapped, "several lines" } }) {
        QTest::addRow("%s, set", name) << lines << QStringLiteral("set") << mixed;
        QTest::addRow("%s, input method", name) << lines << QStringLiteral("input method") << mixed;
        QTest::addRow("%s, pasted", name) << lines << QStringLiteral("paste") << mixed;
        // Only basic-plane text is used here, because each QChar is sent as its own key event and
        // a surrogate pair would be split in two.
        QTest::addRow("%s, typed keys", name)
            << lines << QStringLiteral("keys") << QStringLiteral("中文输入，好。");
    }
    QTest::newRow("several lines, line breaks kept")
        << EditBoxLines::MultipleWrapped << QStringLiteral("set") << QStringLiteral("第一行\n\n第三行\n");
}

void EditBoxTest::chineseText()
{
    QFETCH(EditBoxLines, lines);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QWidget* widget = Load(lines);
    QVERIFY(widget);
    int changes = 0;
    onTextChanged_ = [&] { ++changes; };

    if (way == QStringLiteral("set")) {
        Box().SetText(text.toStdString());
    } else if (way == QStringLiteral("input method")) {
        Commit(widget, text);
    } else if (way == QStringLiteral("paste")) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    } else {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    QCOMPARE(QString::fromStdString(Box().GetText()), text);
    // Comparing the bytes too shows that GetText returns the text as UTF-8.
    QCOMPARE(Box().GetText(), text.toStdString());
    // The number of events is not fixed, since pasting and committing may raise more than one.
    QVERIFY(changes > 0);
}

// Of the printable characters typed only "-" and the digits are taken; control keys work, and
// pasted text goes in as it is.
void EditBoxTest::digitsAndMinus()
{
    auto* edit = qobject_cast<QLineEdit*>(Load(EditBoxLines::Single, TypedCharacters::DigitsAndMinus));
    QVERIFY(edit);
    // From "a1-b2. 3+" only 1, -, 2 and 3 are kept, which gives "1-23".
    QTest::keyClicks(edit, QStringLiteral("a1-b2. 3+"));
    QCOMPARE(edit->text(), QStringLiteral("1-23"));
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("五"), Qt::NoModifier);
    // The typed 五 was refused, and the filter also applies to committed text: of "五5六" only the 5
    // is added.
    Commit(edit, QStringLiteral("五5六"));
    QCOMPARE(edit->text(), QStringLiteral("1-235"));
    // Backspace is a control key and still works under the filter.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1-23"));

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1-23"));
    QApplication::clipboard()->setText(QStringLiteral("abc音量"));
    // Pasted text is not filtered, so letters and Han characters go in.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("abc音量"));

    // Leaving the box corrects nothing.
    QTest::keyClick(edit, Qt::Key_Tab);
    // Tab moved the focus on to the button.
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("abc音量"));
}

void EditBoxTest::noLengthLimit()
{
    auto* edit = qobject_cast<QLineEdit*>(Load(EditBoxLines::Single));
    QVERIFY(edit);
    // 100,000 characters, far beyond QLineEdit's default maximum length of 32767, so this only
    // passes if the box lifts that limit.
    const std::string longText(100'000, '7');
    Box().SetText(longText);
    QCOMPARE(Box().GetText(), longText);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_8);
    // The key added at the end goes through as well; nothing was cut off.
    QCOMPARE(Box().GetText().size(), longText.size() + 1);
}

// Lines wrap at the right edge, no scroll bar ever shows, and the view follows the caret.
void EditBoxTest::severalLinesWrapWithoutScrollBars()
{
    auto* edit = qobject_cast<QPlainTextEdit*>(Load(EditBoxLines::MultipleWrapped));
    QVERIFY(edit);
    QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // This mode lets the 400-character word break anywhere instead of running past the edge.
    QCOMPARE(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // One long word, then 200 empty lines and a last line: far taller than the box, so the view
    // has to scroll.
    Box().SetText(std::string(400, 'x') + "\n" + std::string(200, '\n') + "末行");
    // One long word takes several lines instead of running out of the box.
    QVERIFY(edit->document()->firstBlock().layout()->lineCount() > 1);
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    // The view scrolled to the bottom and the caret is inside the viewport, even though no scroll
    // bar is shown.
    QVERIFY(edit->verticalScrollBar()->value() > 0);
    QCOMPARE(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect()));
    QVERIFY(!edit->verticalScrollBar()->isVisible());
    QVERIFY(!edit->horizontalScrollBar()->isVisible());
    QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// What is drawn with a selection and without the focus is what is drawn without a selection.
void EditBoxTest::selectionHiddenWithoutFocus()
{
    auto* edit = qobject_cast<QPlainTextEdit*>(Load(EditBoxLines::MultipleWrapped));
    QVERIFY(edit);
    Box().SetText("选中的文字 selected text");
    QWidget* button = ShownControl<QWidget>(windowName, QStringLiteral("按钮"));
    button->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    // Baseline picture: no selection and no focus.
    const QImage unselected = edit->viewport()->grab().toImage();

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    // A zero-width caret keeps the blinking from making pictures differ.
    edit->setCursorWidth(0); // the blinking caret would make pictures differ
    const QImage selectedWithFocus = edit->viewport()->grab().toImage();
    // With the focus, the selection is visible.
    QVERIFY(selectedWithFocus != unselected);

    button->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    // The selection still exists after the focus leaves; it is only drawn as if unselected.
    QVERIFY(edit->textCursor().hasSelection());
    QCOMPARE(edit->viewport()->grab().toImage(), unselected);
}

QTEST_MAIN(EditBoxTest)
#include "EditBoxTest.moc"
