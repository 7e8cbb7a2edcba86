// Start-up, shut-down and fatal errors end the process, so each case runs this test program once
// more as a child, with a scenario argument, and checks its exit code and what it printed.

#include "ModalAnswerer.h"
#include "TestDefinitions.h"

#include "platform/window/FatalError.h"
#include "platform/window/TextList.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {
// ---- The child's side -------------------------------------------------------------------------

struct Subject {
    // Each clean-up line prints this name, so the expected output shows which subject each
    // registration ran for.
    const char* name;
};

// Counts the visible top-level widgets named SampleWindow. Clean-ups print this count, so the
// expected lines show whether the window was still shown at clean-up time.
int VisibleProgramWindows()
{
    int visible = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        visible += widget->objectName() == QStringLiteral("SampleWindow") && widget->isVisible() ? 1 : 0;
    return visible;
}

// This and SecondCleanUp differ only in the word they print, so a scenario can register different
// (function, subject) pairs and the output tells them apart.
void FirstCleanUp(Subject& subject)
{
    std::printf("cleanup first %s visible=%d\n", subject.name, VisibleProgramWindows());
}

void SecondCleanUp(Subject& subject)
{
    std::printf("cleanup second %s visible=%d\n", subject.name, VisibleProgramWindows());
}

// Prints what the box shows and answers it with its first button.
void ReportAndAnswerBoxes(ModalAnswerer& answerer)
{
    answerer.On<QMessageBox>([](QMessageBox* box) {
        QStringList buttons;
        for (const QAbstractButton* button : box->buttons())
            buttons.push_back(button->text());
        // Caption, icon with buttons, and text go on three lines, which the test side builds in
        // the same form in FatalBoxLines.
        std::printf("box caption=%s\n", box->windowTitle().toUtf8().constData());
        std::printf("box icon=%d buttons=%s\n", static_cast<int>(box->icon()),
            buttons.join(u',').toUtf8().constData());
        // The text is printed in hex so that its \r\n breaks stay on one output line; BoxTextLine
        // encodes the expected text the same way.
        std::printf("box text=%s\n", box->text().toUtf8().toHex().constData());
        // Flushing before the click puts the lines on the pipe before the answer lets the process
        // end.
        std::fflush(stdout);
        // Every fatal box the test expects has just one button, so the first button is its only
        // answer.
        box->buttons().first()->click();
    });
}

// Searches each menu of each menu bar of every top-level widget for an item with exactly this
// text; returns null if none is found.
QAction* FindMenuItem(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        for (QMenuBar* bar : widget->findChildren<QMenuBar*>()) {
            for (QAction* menu : bar->actions()) {
                // Every top-level action of the bar is taken to own a drop-down menu.
                for (QAction* item : menu->menu()->actions()) {
                    if (item->text() == text)
                        return item;
                }
            }
        }
    }
    return nullptr;
}

using Scenario = std::function<void(WindowLibrary&)>;

// Each scenario ends the process itself; returning from one is a failure of the library.
const std::map<std::string, Scenario>& Scenarios()
{
    // Built once on first use; each entry maps a scenario argument to the steps the child runs.
    static const std::map<std::string, Scenario> scenarios {
        { "exit-from-menu",
            [](WindowLibrary& library) {
                Subject a { "a" };
                Subject b { "b" };
                // Five registrations of three distinct (function, subject) pairs. The expected
                // lines are first a, second a, first b, each once, in the order first registered.
                library.RegisterCleanUp(FirstCleanUp, a);
                library.RegisterCleanUp(SecondCleanUp, a);
                library.RegisterCleanUp(FirstCleanUp, a);
                library.RegisterCleanUp(FirstCleanUp, b);
                library.RegisterCleanUp(SecondCleanUp, a);
                WindowDefinition window = MakeSampleWindow();
                Window* shown = nullptr;
                // The menu handler needs the Window to destroy, and only the created callback
                // hands it out.
                window.created = [&shown](Window& created) { shown = &created; };
                // The handler destroys the window and then ends the program. The expected lines
                // still report visible=1, so the clean-ups run while the window is shown.
                window.menu = { { "文件", "退出", [&] {
                                     library.Destroy(*shown);
                                     library.EndProgram(0);
                                 } } };
                library.LoadStartupWindow(window);
                // A zero-delay timer fires once the loop is running and triggers the menu item as
                // if a user had chosen it.
                QTimer::singleShot(0, [] { FindMenuItem(QStringLiteral("退出"))->trigger(); });
                library.RunEventLoop();
                // Printing this would add a line the expected list lacks, so a loop that returns
                // here fails the case.
                std::puts("loop returned");
            } },
        { "close-last-window",
            [](WindowLibrary& library) {
                Subject a { "a" };
                library.RegisterCleanUp(FirstCleanUp, a);
                library.LoadStartupWindow(MakeSampleWindow());
                // Closing through the QWindow handle acts like the window's close button; with no
                // other window left, the loop is expected to return.
                QTimer::singleShot(0, [] {
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        if (widget->objectName() == QStringLiteral("SampleWindow"))
                            widget->windowHandle()->close();
                    }
                });
                library.RunEventLoop();
                std::puts("loop returned");
                // Clean-up runs only now, after "loop returned", and by then the window is gone
                // (visible=0).
                library.EndProgram(0);
            } },
        { "loop-without-window",
            [](WindowLibrary& library) {
                Subject a { "a" };
                library.RegisterCleanUp(FirstCleanUp, a);
                // No window is shown, so the loop returns at once, and EndProgram(3) must carry 3
                // out as the exit code.
                library.RunEventLoop();
                std::puts("loop returned");
                library.EndProgram(3);
            } },
        { "fatal-error",
            [](WindowLibrary& library) {
                Subject a { "a" };
                library.RegisterCleanUp(FirstCleanUp, a);
                library.LoadStartupWindow(MakeSampleWindow());
                // The expected lines hold only the box and no clean-up line, so FatalError ends
                // the process without running registered clean-ups.
                FatalError("数组成员引用下标超出定义范围", 1);
            } },
        { "fatal-error-off-thread",
            [](WindowLibrary& library) {
                Subject a { "a" };
                library.RegisterCleanUp(FirstCleanUp, a);
                library.LoadStartupWindow(MakeSampleWindow());
                // The detached thread raises the error while the event loop runs, and the box must
                // still appear; the test expects the same lines as the fatal-error case.
                std::thread([] { FatalError("数组成员引用下标超出定义范围", 1); }).detach();
                library.RunEventLoop();
                std::puts("loop returned");
            } },
        { "startup-without-name",
            [](WindowLibrary& library) {
                WindowDefinition window = MakeSampleWindow();
                // An empty name makes the start-up load fail; the expected box carries code 0.
                window.name.clear();
                library.LoadStartupWindow(window);
            } },
        { "startup-duplicate-control",
            [](WindowLibrary& library) {
                WindowDefinition window = MakeSampleWindow();
                // The matching row says this gives the window two controls of one name, which also
                // fails the start-up load.
                window.controls.push_back(MakeButton("确定", { 0, 0, 10, 10 }));
                library.LoadStartupWindow(window);
            } },
        { "missing-control",
            [](WindowLibrary& library) {
                WindowDefinition window = MakeSampleWindow();
                // Looking up a name the window lacks ends the program; the message names both the
                // window and the control.
                window.created = [](Window& created) { created.FindEditBox("不存在"); };
                library.LoadStartupWindow(window);
            } },
        { "control-of-other-kind",
            [](WindowLibrary& library) {
                WindowDefinition window = MakeSampleWindow();
                // The lookup asks for a combo box under a name the row treats as a control of
                // another kind, and it expects the same message as a missing control.
                window.created = [](Window& created) { created.FindComboBox("编辑框1"); };
                library.LoadStartupWindow(window);
            } },
        { "list-index-zero", [](WindowLibrary&) { std::puts(TextList({ "甲" }).At(0).c_str()); } },
        { "list-index-past-end", [](WindowLibrary&) { std::puts(TextList({ "甲" }).At(2).c_str()); } },
        { "out-of-memory",
            [](WindowLibrary& library) {
                Subject a { "a" };
                library.RegisterCleanUp(FirstCleanUp, a);
                std::vector<char> text;
                // More than any address space holds, so that it fails whatever the overcommit policy.
                text.reserve(std::size_t { 1 } << 62);
                std::printf("allocated at %p\n", static_cast<void*>(text.data()));
            } },
    };
    return scenarios;
}

// 100 for an unknown scenario and 101 for a scenario that returned. Neither value is an expected
// exit code, so either one fails the case.
int RunScenario(const char* name, int& argc, char** argv)
{
    const auto scenario = Scenarios().find(name);
    if (scenario == Scenarios().end())
        return 100;
    // The library and the box answerer exist before the scenario runs, so any box it raises is
    // reported and answered.
    WindowLibrary library(argc, argv);
    ModalAnswerer answerer;
    ReportAndAnswerBoxes(answerer);
    scenario->second(library);
    std::puts("scenario returned");
    return 101;
}

// ---- The test's side --------------------------------------------------------------------------

struct ChildRun {
    bool finished = false;
    int exitCode = 0;
    // The child's standard output split into lines, without empty ones.
    QStringList lines;
};

// Runs this same executable again with --scenario and the scenario name. The offscreen platform
// lets its windows exist without a display.
ChildRun RunChild(const QString& scenario)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A sanitizer build would abort on the impossible allocation instead of returning null.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":allocator_may_return_null=1"));
    child.setProcessEnvironment(environment);
    // The child's stderr goes to this process's own stderr, so only stdout is captured and
    // compared.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--scenario"), scenario });
    ChildRun run;
    // A run counts as finished only if it ended normally within 60 seconds; a crash or a hang
    // fails the case.
    run.finished = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Hex-encodes the expected text the same way the child encodes what its box shows.
QString BoxTextLine(const Text& text)
{
    return QStringLiteral("box text=") + QString::fromLatin1(QByteArray::fromStdString(text).toHex());
}

// The fatal-error box as the child reports it.
QStringList FatalBoxLines(const Text& message, int code)
{
    return { QStringLiteral("box caption=错误"),
        QStringLiteral("box icon=%1 buttons=确定").arg(static_cast<int>(QMessageBox::Critical)),
        BoxTextLine(FatalErrorText(message, code)) };
}
}

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void fatalErrorText_data();
    void fatalErrorText();
    void processEnd_data();
    void processEnd();
};

// The rows show the layout: a heading, then a code line unless the code is 0, then a message line
// unless the message is empty, with \r\n breaks.
void LifecycleTest::fatalErrorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code and message")
        << QStringLiteral("数组成员引用下标超出定义范围") << 1
        << QStringLiteral("运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n");
    QTest::newRow("code 0 leaves out the code") << QStringLiteral(
        "载入启动窗口失败") << 0 << QStringLiteral("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    QTest::newRow("negative code") << QStringLiteral(
        "x") << -4 << QStringLiteral("运行时出错!\r\n\r\n错误代码：-4\r\n\r\n错误信息：x\r\n");
    QTest::newRow("no message") << QString() << 4 << QStringLiteral("运行时出错!\r\n\r\n错误代码：4\r\n\r\n");
    QTest::newRow("neither") << QString() << 0 << QStringLiteral("运行时出错!\r\n\r\n");
}

void LifecycleTest::fatalErrorText()
{
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(QString, expected);
    // Converts through std::string both ways, so the Chinese text passes through FatalErrorText as
    // UTF-8.
    QCOMPARE(QString::fromStdString(FatalErrorText(message.toStdString(), code)), expected);
}

void LifecycleTest::processEnd_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("exitCode");
    // Lines the child must print, in this order, with nothing else between them.
    QTest::addColumn<QStringList>("lines");

    const int fatalExit = 255; // -1, as the process's exit status
    QTest::newRow("menu exit: clean-ups once each, in order, window still shown")
        << QStringLiteral("exit-from-menu") << 0
        << QStringList { QStringLiteral("cleanup first a visible=1"),
               QStringLiteral("cleanup second a visible=1"), QStringLiteral("cleanup first b visible=1") };
    QTest::newRow("last window closed: the loop returns, then the clean-up")
        << QStringLiteral("close-last-window") << 0
        << QStringList { QStringLiteral("loop returned"), QStringLiteral("cleanup first a visible=0") };
    QTest::newRow("no window: the loop returns at once, the exit code passes through")
        << QStringLiteral("loop-without-window") << 3
        << QStringList { QStringLiteral("loop returned"), QStringLiteral("cleanup first a visible=0") };
    QTest::newRow("fatal error: the box, no clean-up, exit -1")
        << QStringLiteral("fatal-error") << fatalExit << FatalBoxLines("数组成员引用下标超出定义范围", 1);
    QTest::newRow("fatal error on another thread: the interface thread shows the box") << QStringLiteral(
        "fatal-error-off-thread") << fatalExit << FatalBoxLines("数组成员引用下标超出定义范围", 1);
    QTest::newRow("start-up window without a name")
        << QStringLiteral("startup-without-name") << fatalExit << FatalBoxLines("载入启动窗口失败", 0);
    QTest::newRow("start-up window with two controls of one name")
        << QStringLiteral("startup-duplicate-control") << fatalExit << FatalBoxLines("载入启动窗口失败", 0);
    QTest::newRow("a control the window does not have") << QStringLiteral(
        "missing-control") << fatalExit << FatalBoxLines("窗口“SampleWindow”中没有这个组件：不存在", 0);
    QTest::newRow("a control of another kind")
        << QStringLiteral("control-of-other-kind") << fatalExit
        << FatalBoxLines("窗口“SampleWindow”中没有这个组件：编辑框1", 0);
    QTest::newRow("list index 0") << QStringLiteral("list-index-zero") << fatalExit
                                  << FatalBoxLines("数组成员引用下标必须大于等于1", 4);
    QTest::newRow("list index past the end") << QStringLiteral("list-index-past-end") << fatalExit
                                             << FatalBoxLines("数组成员引用下标超出定义范围", 1);
    QTest::newRow("memory that cannot be had") << QStringLiteral("out-of-memory") << fatalExit
                                               << FatalBoxLines("分配 4611686018427387904 字节内存失败!", 0);
}

void LifecycleTest::processEnd()
{
    QFETCH(QString, scenario);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);

#ifdef TTS_WITHOUT_ALLOCATION_HOOK
    // Without the allocation hook nothing would report the failed reservation, so this case is
    // skipped rather than failed.
    if (scenario == QStringLiteral("out-of-memory"))
        QSKIP("built without the allocation functions that report memory failures");
#endif
    const ChildRun run = RunChild(scenario);
    QVERIFY2(run.finished, "the child did not end by itself");
    // The whole list must match, so a stray "loop returned" or "scenario returned" line fails the
    // case.
    QCOMPARE(run.lines, lines);
    QCOMPARE(run.exitCode, exitCode);
}

// The same binary acts as the child. Exactly two arguments starting with --scenario run a
// scenario, and the WindowLibrary there makes its own application object.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--scenario") == 0)
        return RunScenario(argv[2], argc, argv);
    // Without those arguments, this runs as the test program itself.
    QApplication application(argc, argv);
    LifecycleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LifecycleTest.moc"
