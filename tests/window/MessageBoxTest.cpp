// ShowMessageBox: the classic styles, the answers, and how each box may be closed.

#include "LoadedWindows.h"
#include "ModalAnswerer.h"
#include "TestDefinitions.h"

#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
// What the answerer saw of the last box. The defaults let a test reset it with {} before showing
// another box.
struct SeenBox {
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    bool closeButton = true;
};

// Performs one of the ways to answer a box: "click:<button text>", "enter", "esc" or "close".
void Answer(QMessageBox* box, const QString& action)
{
    if (action.startsWith(QStringLiteral("click:"))) {
        for (QAbstractButton* button : box->buttons()) {
            // mid(6) drops the "click:" prefix. Every button with that text is clicked, and an
            // action matching none does nothing.
            if (button->text() == action.mid(6))
                button->click();
        }
    } else if (action == QStringLiteral("enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (action == QStringLiteral("esc")) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (action == QStringLiteral("close")) {
        // Closes the box through its window handle, as its title-bar close button would.
        box->windowHandle()->close();
    }
}
}

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, giving each a fresh library and an empty
    // record.
    void init();
    void cleanup();

    void styles_data();
    void styles();
    void captionAndOwner();

private:
    // Shows the box, answers it with the actions one after the other, and returns the answer.
    int Show(int style, const QStringList& actions, std::optional<Text> caption = std::nullopt,
        Window* owner = nullptr);

    std::unique_ptr<WindowLibrary> library_;
    SeenBox seen_;
};

void MessageBoxTest::init()
{
    int argc = 0;
    library_ = std::make_unique<WindowLibrary>(argc, nullptr);
    seen_ = {};
}

void MessageBoxTest::cleanup()
{
    library_.reset();
}

// The answerer handles boxes only while this call runs. ShowMessageBox blocks until the box is
// answered, and the handler records the box before acting on it.
int MessageBoxTest::Show(int style, const QStringList& actions, std::optional<Text> caption, Window* owner)
{
    ModalAnswerer answerer;
    answerer.On<QMessageBox>([&](QMessageBox* box) {
        for (const QAbstractButton* button : box->buttons())
            seen_.buttons.push_back(button->text());
        seen_.icon = box->icon();
        seen_.caption = box->windowTitle();
        seen_.text = box->text();
        seen_.parent = box->parentWidget();
        seen_.modality = box->windowModality();
        seen_.closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // Actions run in order; one the box ignores, such as Esc on a box without Cancel, leaves
        // it open for the next action.
        for (const QString& action : actions)
            Answer(box, action);
    });
    return library_->ShowMessageBox("音量不能大于100", style, std::move(caption), owner);
}

// In these rows the lowest hex digit picks the buttons, 0x10 to 0x40 pick the icon, and 0x100
// makes the second button the default. For example, 0x23 gives Yes/No/Cancel with a Question icon.
void MessageBoxTest::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");

    const QStringList ok { QStringLiteral("确定") };
    const QStringList okCancel { QStringLiteral("确定"), QStringLiteral("取消") };
    const QStringList abortRetryIgnore { QStringLiteral("中止"), QStringLiteral("重试"),
        QStringLiteral("忽略") };
    const QStringList yesNoCancel { QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消") };
    const QStringList yesNo { QStringLiteral("是"), QStringLiteral("否") };
    const QStringList retryCancel { QStringLiteral("重试"), QStringLiteral("取消") };
    // Turns UTF-8 literals into a QStringList of actions.
    const auto act = [](std::initializer_list<const char*> steps) {
        QStringList list;
        for (const char* step : steps)
            list.push_back(QString::fromUtf8(step));
        return list;
    };

    // A box whose only button is OK answers 0 however it is closed.
    QTest::newRow("OK by its button") << 0 << act({ "click:确定" }) << 0 << ok << int(QMessageBox::NoIcon);
    QTest::newRow("OK by Enter") << 16 << act({ "enter" }) << 0 << ok << int(QMessageBox::Critical);
    QTest::newRow("OK by Esc") << 16 << act({ "esc" }) << 0 << ok << int(QMessageBox::Critical);
    QTest::newRow("OK by the close button")
        << 16 << act({ "close" }) << 0 << ok << int(QMessageBox::Critical);
    QTest::newRow("OK/Cancel, OK") << 1 << act({ "click:确定" }) << 0 << okCancel << int(QMessageBox::NoIcon);
    // Answers follow the button: OK 0, Cancel 1, Abort 2, Retry 3, Ignore 4, Yes 5, No 6. Esc and
    // the close button count as Cancel where the box has one.
    QTest::newRow("OK/Cancel, Cancel")
        << 1 << act({ "click:取消" }) << 1 << okCancel << int(QMessageBox::NoIcon);
    QTest::newRow("OK/Cancel, Esc") << 1 << act({ "esc" }) << 1 << okCancel << int(QMessageBox::NoIcon);
    QTest::newRow("OK/Cancel, Enter takes the first")
        << 1 << act({ "enter" }) << 0 << okCancel << int(QMessageBox::NoIcon);
    QTest::newRow("OK/Cancel, second is default")
        << 0x101 << act({ "enter" }) << 1 << okCancel << int(QMessageBox::NoIcon);
    QTest::newRow("Abort") << 2 << act({ "click:中止" }) << 2 << abortRetryIgnore << int(QMessageBox::NoIcon);
    QTest::newRow("Retry") << 2 << act({ "click:重试" }) << 3 << abortRetryIgnore << int(QMessageBox::NoIcon);
    QTest::newRow("Ignore") << 2 << act({ "click:忽略" }) << 4 << abortRetryIgnore
                            << int(QMessageBox::NoIcon);
    // Esc and close leave an Abort/Retry/Ignore box open, so only the later click on Retry decides
    // the answer, which is 3.
    QTest::newRow("Abort/Retry/Ignore ignore Esc")
        << 2 << act({ "esc", "close", "click:重试" }) << 3 << abortRetryIgnore << int(QMessageBox::NoIcon);
    QTest::newRow("Yes") << 0x23 << act({ "click:是" }) << 5 << yesNoCancel << int(QMessageBox::Question);
    QTest::newRow("No") << 0x23 << act({ "click:否" }) << 6 << yesNoCancel << int(QMessageBox::Question);
    QTest::newRow("Yes/No/Cancel, Esc")
        << 0x23 << act({ "esc" }) << 1 << yesNoCancel << int(QMessageBox::Question);
    QTest::newRow("Yes/No, No") << 0x34 << act({ "click:否" }) << 6 << yesNo << int(QMessageBox::Warning);
    QTest::newRow("Yes/No ignore Esc")
        << 0x34 << act({ "esc", "close", "click:是" }) << 5 << yesNo << int(QMessageBox::Warning);
    QTest::newRow("Retry/Cancel, Retry")
        << 0x45 << act({ "click:重试" }) << 3 << retryCancel << int(QMessageBox::Information);
    QTest::newRow("Retry/Cancel, close button")
        << 0x45 << act({ "close" }) << 1 << retryCancel << int(QMessageBox::Information);
}

void MessageBoxTest::styles()
{
    QFETCH(int, style);
    QFETCH(QStringList, actions);
    QFETCH(int, answer);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);

    QCOMPARE(Show(style, actions), answer);
    QCOMPARE(seen_.buttons, buttons);
    QCOMPARE(int(seen_.icon), icon);
    QCOMPARE(seen_.text, QStringLiteral("音量不能大于100"));
    // Every row expects an application-modal box, whatever the style.
    QCOMPARE(seen_.modality, Qt::ApplicationModal);
    // A box that offers no way to decline has no close button.
    QCOMPARE(seen_.closeButton, buttons.contains(QStringLiteral("取消")) || buttons.size() == 1);
}

void MessageBoxTest::captionAndOwner()
{
    // With no caption and no owner, the box gets the default caption and no parent widget.
    QCOMPARE(Show(16, { QStringLiteral("esc") }), 0);
    QCOMPARE(seen_.caption, QStringLiteral("信息："));
    QCOMPARE(seen_.parent, nullptr);

    Window* owner = nullptr;
    WindowDefinition definition = MakeSampleWindow();
    definition.created = [&owner](Window& created) { owner = &created; };
    library_->LoadWindow(definition, Modality::Modeless);
    // seen_ is reset because Show appends buttons to whatever is already recorded.
    seen_ = {};
    // Given an owner, the box takes the shown window as its parent and uses the caption it was
    // given.
    QCOMPARE(Show(16, { QStringLiteral("enter") }, "错误", owner), 0);
    QCOMPARE(seen_.caption, QStringLiteral("错误"));
    QCOMPARE(seen_.parent, ShownWindow(QStringLiteral("SampleWindow")));
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
