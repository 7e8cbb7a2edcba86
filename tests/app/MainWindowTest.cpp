// The main window with the real library and engine: its creation (voice list, warning, settings
// load before it shows), its keys, "设置" opening the modal window, and "生成文件" end to end.

#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "app/SpeechSettings.h"
#include "platform/config/IniFile.h"
#include "platform/window/WindowLibrary.h"
#include "tests/support/WidgetQueries.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {
// The object name of the main window's top-level widget, used by every lookup below.
const QString mainWindow = QStringLiteral("MainWindow");

// Looked up afresh on each call, because every test builds a new window.
QWidget* TextBox() { return FindControl<QWidget>(mainWindow, QStringLiteral("编辑框1")); }

// Reads the plain text whether the box is a QPlainTextEdit or a QTextEdit; any other widget gives
// an empty string.
QString TextOf(QWidget* box)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->toPlainText();
    return {};
}

// Searches the visible main window's actions by exact text. It returns null when the window is not
// shown or when no action matches.
QAction* MenuItem(const QString& text)
{
    QWidget* window = FindVisibleTopLevel(mainWindow);
    if (!window)
        return nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next save dialog with the given full path, or cancels it for an empty one.
void AnswerSaveDialog(const QString& path, QString* proposed = nullptr)
{
    // Posted with zero delay because the button click that opens the dialog blocks in the dialog's
    // own event loop; the timer then fires from inside that loop.
    QTimer::singleShot(0, [path, proposed] {
        QFileDialog* dialog = nullptr;
        // The dialog may not yet be the active modal widget when the timer fires, so this waits
        // until it is.
        QVERIFY(WaitUntil([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        // Makes sure the program asked where to save, not which file to open.
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Read before selectFile, so the caller sees the name the program proposed rather than the
        // one answered.
        if (proposed)
            *proposed = dialog->selectedFiles().value(0);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// True when the first 12 bytes start with "RIFF" and hold "WAVE" at byte 8. A missing, unreadable
// or shorter file gives false.
bool IsRiffWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    return header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}
}

// Each test builds its own MainWindow on the stack over the shared library, opens it and closes it
// again. init and cleanup reset the settings file and the app state, so no test sees another's
// values.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // For a startup window, LoadStartupWindow returns once the window is shown. The test then
    // waits for activation so that key events reach it.
    void Open(MainWindow& window)
    {
        library_->LoadStartupWindow(window.Definition());
        if (QWidget* shown = FindVisibleTopLevel(mainWindow)) {
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
        }
    }

    // Waits until no visible main window remains, so that the next test cannot find this one.
    void CloseMainWindow()
    {
        if (QWidget* window = FindVisibleTopLevel(mainWindow))
            window->close();
        QVERIFY(WaitUntil([] { return FindVisibleTopLevel(mainWindow) == nullptr; }));
    }

    // QApplication keeps references to argc and argv, so they live as members for the whole run.
    int argc_ = 1;
    char programName_[16] = "main-test";
    char* argv_[2] = { programName_, nullptr };
    // Made once in initTestCase and kept for every test, since the library is one per process.
    std::unique_ptr<WindowLibrary> library_;
    AppState appState_;

private slots:
    void initTestCase() { library_ = std::make_unique<WindowLibrary>(argc_, argv_); }

    void init()
    {
        // With the file removed, a test starts from defaults unless it writes settings itself.
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        appState_ = AppState {};
        InitAppState(appState_);
    }

    void cleanup()
    {
        ReleaseAppState(appState_);
        QFile::remove(QString::fromStdString(SettingsFilePath()));
    }

    // The warning box blocks inside Open, so it is answered from a timer posted beforehand.
    void withoutVoicesWarnsBeforeShowingThenLoadsSettings()
    {
        // Replaced after InitAppState, so the voice list comes out empty.
        appState_.speechEngine = std::make_unique<ETextToSpeech>(); // holds no engine
        WriteIniValue(SettingsFilePath(), "语音设置", "语速", "3");
        WriteIniValue(SettingsFilePath(), "语音设置", "音量", "80");
        bool mainWindowVisibleDuringBox = true;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = WaitForMessageBox();
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("信息："));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QVERIFY(box->text().startsWith(QStringLiteral("程序没有检测到已安装的语音库，程序将不能正常运行。")));
            QVERIFY(box->text().endsWith(QStringLiteral("请在百度上搜索TTS修复工具，使用该工具进行修复。")));
            // Sampled while the box is up, to show that the warning comes before the window first
            // appears.
            mainWindowVisibleDuringBox = FindVisibleTopLevel(mainWindow) != nullptr;
            // Clicking the default button ends the box's loop, and Open can then go on to show the
            // window.
            box->defaultButton()->click();
        });
        MainWindow window(*library_, appState_);
        Open(window);
        QVERIFY(!mainWindowVisibleDuringBox);
        QVERIFY(FindVisibleTopLevel(mainWindow));
        // Settings are still read after the warning: rate and volume come from the file, and no
        // voice is chosen because there is none.
        QCOMPARE(appState_.voiceList->Size(), 0);
        QCOMPARE(appState_.speechRate, 3);
        QCOMPARE(appState_.speechVolume, 80);
        QCOMPARE(appState_.currentVoice, Text());
        CloseMainWindow();
    }

    void creationListsVoicesAndHasSettingsBeforeItShows()
    {
        WriteIniValue(SettingsFilePath(), "语音设置", "当前语音库", "Chinese (Cantonese)");
        WriteIniValue(SettingsFilePath(), "语音设置", "语速", "15");
        WriteIniValue(SettingsFilePath(), "语音设置", "音量", "42");
        // Record what the record holds at the moment the window is first shown.
        struct ShowSpy : QObject {
            AppState* state = nullptr;
            int volumeAtShow = -1;
            // Sees every object's events. Only the main window's first Show records a value; later
            // Show events leave volumeAtShow as it is.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("MainWindow")
                    && volumeAtShow < 0)
                    volumeAtShow = state->speechVolume;
                // Returning false passes every event on unchanged.
                return false;
            }
        } spy;
        spy.state = &appState_;
        qApp->installEventFilter(&spy);
        MainWindow window(*library_, appState_);
        Open(window);
        // Removed before the spy goes out of scope at the end of the test.
        qApp->removeEventFilter(&spy);
        // 42 at the first Show proves the settings were loaded before the window appeared, not
        // after.
        QCOMPARE(spy.volumeAtShow, 42);
        // Depends on the voices installed on the machine running the test.
        QVERIFY(appState_.voiceList->Size() > 100);
        QCOMPARE(appState_.speechRate, 15);
        QCOMPARE(appState_.currentVoice, Text("Chinese (Cantonese)"));
        QVERIFY(FindVisibleTopLevel(mainWindow)->focusWidget() == TextBox());
        CloseMainWindow();
    }

    void enterBreaksTheLineAndTabMovesToListen()
    {
        MainWindow window(*library_, appState_);
        Open(window);
        QWidget* box = TextBox();
        QVERIFY(box);
        box->setFocus();
        // Each character is sent as text with Key_unknown, so Chinese is typed without an input
        // method and with no key code attached.
        for (QChar character : QStringLiteral("你好"))
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character), Qt::NoModifier);
        // In the text box, Return inserts a line break while Tab moves on without inserting
        // anything, as the comparison below requires.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(TextOf(box), QStringLiteral("你好\n"));
        // The focus cycles through the text box, "试听", "生成文件" and then back to the text box.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("试听"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("生成文件"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        CloseMainWindow();
    }

    void settingsOpensModallyOverTheDisabledMainWindow()
    {
        MainWindow window(*library_, appState_);
        Open(window);
        QAction* settings = MenuItem(QStringLiteral("设置"));
        QVERIFY(settings);
        bool mainEnabledWhileOpen = true;
        // The settings window blocks inside trigger(), so these checks run from a timer within its
        // modal loop.
        QTimer::singleShot(0, [&] {
            QVERIFY(WaitUntil([] { return FindVisibleTopLevel(QStringLiteral("SettingsWindow")) != nullptr; }));
            mainEnabledWhileOpen = FindVisibleTopLevel(mainWindow)->isEnabled();
            // Closing the settings window ends its modal loop, which lets trigger() return.
            QTest::keyClick(FindVisibleTopLevel(QStringLiteral("SettingsWindow")), Qt::Key_Escape);
        });
        settings->trigger();
        QVERIFY(!mainEnabledWhileOpen);
        // The main window's former enabled state is back once the modal window is gone.
        QVERIFY(FindVisibleTopLevel(mainWindow)->isEnabled());
        QVERIFY(!FindVisibleTopLevel(QStringLiteral("SettingsWindow")));
        CloseMainWindow();
    }

    // A rate the engine cannot take, put into the file by hand, leaves the normal rate in force.
    void savedRateOutsideTheRangeIsIgnoredAtEveryUtterance()
    {
        QTemporaryDir folder;
        // Each run writes a rate, rebuilds the app state so the new window reads it, renders the
        // same text and returns the output file's size in bytes.
        auto renderedSize = [&](const char* rate) {
            WriteIniValue(SettingsFilePath(), "语音设置", "语速", rate);
            WriteIniValue(SettingsFilePath(), "语音设置", "音量", "100");
            // Releasing and re-initialising makes the next window's creation load the settings
            // just written.
            ReleaseAppState(appState_);
            InitAppState(appState_);
            MainWindow window(*library_, appState_);
            Open(window);
            QWidget* box = TextBox();
            for (QChar character : QStringLiteral("中华人民共和国成立于一九四九年。"))
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character), Qt::NoModifier);
            // Named after the rate, so the three runs write separate files in the folder.
            const QString chosen = folder.filePath(QString::fromLatin1(rate));
            AnswerSaveDialog(chosen);
            FindControl<QAbstractButton>(mainWindow, QStringLiteral("生成文件"))->click();
            CloseMainWindow();
            return QFileInfo(chosen + QStringLiteral(".wav")).size();
        };
        // The file's size grows with speaking time, so the ratios below compare durations.
        const double normal = double(renderedSize("0"));
        const double outOfRange = double(renderedSize("15"));
        const double fastest = double(renderedSize("10"));
        QVERIFY(normal > 22050);
        // espeak-ng's renderings of one text vary by about 1 % in length.
        QVERIFY2(qAbs(outOfRange / normal - 1.0) < 0.05, qPrintable(QString::number(outOfRange / normal)));
        // Rate 10 must shorten the output by more than 30 %. For example, 100000 bytes at 0 must
        // drop below 70000.
        QVERIFY2(fastest / normal < 0.7, qPrintable(QString::number(fastest / normal)));
    }

    void generateFileWritesTheConfirmedNameWithWavAppended()
    {
        QTemporaryDir folder;
        appState_.speechVolume = 100;
        MainWindow window(*library_, appState_);
        Open(window);
        QWidget* box = TextBox();
        for (QChar character : QStringLiteral("你好"))
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character), Qt::NoModifier);
        auto* generate = FindControl<QAbstractButton>(mainWindow, QStringLiteral("生成文件"));

        // With speech.wav confirmed, the program writes speech.wav.wav and never the bare name.
        const QString chosen = folder.filePath(QStringLiteral("speech.wav"));
        AnswerSaveDialog(chosen);
        generate->click();
        QVERIFY(IsRiffWave(chosen + QStringLiteral(".wav")));
        QVERIFY(!QFile::exists(chosen));

        // The next opening proposes the name confirmed before; a cancel writes nothing.
        QString proposed;
        // Removed first, so the following check shows that the cancel wrote nothing.
        QFile::remove(chosen + QStringLiteral(".wav"));
        // An empty path cancels the dialog; the name it proposed is captured first.
        AnswerSaveDialog(QString(), &proposed);
        generate->click();
        // The proposal is the full path confirmed last time, without the appended ".wav".
        QCOMPARE(proposed, chosen);
        QVERIFY(!QFile::exists(chosen + QStringLiteral(".wav")));
        CloseMainWindow();
    }
};

// QTEST_MAIN creates the QApplication before the test object, so the library finds it already made
// in initTestCase.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
