// The settings window driven through its real widgets: the boxes it opens with, the coupled
// volume slider and box, and what confirming or cancelling leaves in memory and on disk.

#include "app/AppState.h"
#include "app/SpeechSettings.h"
#include "platform/config/IniFile.h"
#include "platform/window/WindowLibrary.h"
#include "tests/support/WidgetQueries.h"
#include "ui/SettingsWindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
// The window's name, given to FindControl and FindVisibleTopLevel so that every look-up below
// searches only the settings window.
const QString settingsWindow = QStringLiteral("SettingsWindow");

// Each accessor looks its control up again on every call, because every RunSettingsWindow builds a
// new window whose widgets go away when it returns.
QComboBox* VoiceBox() { return FindControl<QComboBox>(settingsWindow, QStringLiteral("选择声音1")); }
QComboBox* RateBox() { return FindControl<QComboBox>(settingsWindow, QStringLiteral("设置语速1")); }
QSlider* Slider() { return FindControl<QSlider>(settingsWindow, QStringLiteral("滑块条1")); }
QLineEdit* VolumeBox() { return FindControl<QLineEdit>(settingsWindow, QStringLiteral("编辑框1")); }
QAbstractButton* Button(const char* name)
{
    return FindControl<QAbstractButton>(settingsWindow, QString::fromUtf8(name));
}

// The character travels as the event's text with no key code, so the box inserts it through its
// own key handling as typing would, not through setText.
void TypeCharacter(QWidget* widget, QChar character)
{
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}


// The three values exactly as they stand in the file, kept as text so that a check can tell "-10"
// from a rate the window turned into a number.
struct SavedSettings {
    Text voice;
    Text rate;
    Text volume;
};

// Gives nullopt when no file exists, so a test can tell "nothing was saved" from "saved with empty
// values".
std::optional<SavedSettings> ReadSavedSettings()
{
    if (!SettingsFileExists())
        return std::nullopt;
    const Text path = SettingsFilePath();
    return SavedSettings { ReadIniValue(path, "语音设置", "当前语音库"), ReadIniValue(path, "语音设置", "语速"),
        ReadIniValue(path, "语音设置", "音量") };
}

// Lines are split on '\n'; a line without '=' or starting with it is skipped, and the value may be
// empty, e.g. "当前语音库=" writes an empty voice while "语速=3" writes key 语速 with value 3.
void WriteSettingsFile(const QByteArray& contentUtf8)
{
    // Through the program's own writer, so the names land in the file's encoding.
    QFile::remove(QString::fromStdString(SettingsFilePath()));
    const QList<QByteArray> lines = contentUtf8.split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            WriteIniValue(SettingsFilePath(), "语音设置", line.left(equals).toStdString(), line.mid(equals + 1).toStdString());
    }
}
}

// A single WindowLibrary serves the whole run; before each slot AppState is reset and the file
// removed, and each slot opens the window through RunSettingsWindow and then checks appState_ and
// the file.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private:
    // Opens the window modally; the interaction runs inside its event loop. Whatever the
    // interaction leaves open is closed so that a failed check cannot hang the test.
    void RunSettingsWindow(const std::function<void()>& interaction)
    {
        // The window works on appState_ directly, so whatever confirming stores is visible here
        // once LoadWindow returns.
        SettingsWindow window(*library_, appState_);
        // The interaction starts once the window is shown and no message box is in front of it.
        QTimer poll;
        // LoadWindow blocks in the window's modal loop, so a timer started beforehand is the way
        // to run the interaction inside it.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waits while a message box is modal, as when a saved volume above 100 is refused
            // before the window appears.
            if (!FindVisibleTopLevel(settingsWindow) || qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                return;
            // Stopped before the interaction so it runs once; the interaction may spin nested
            // loops for message boxes, during which the timer would fire again.
            poll.stop();
            interaction();
            if (QWidget* open = FindVisibleTopLevel(settingsWindow))
                open->close();
        });
        poll.start();
        // Returns only after the window has closed, whether by a button, a key or the close above.
        library_->LoadWindow(window.Definition(), Modality::Modal);
    }

    // The box lists voices in this order, so the expected indices in the tests follow it: after
    // init, "Chinese (Mandarin)" is index 1.
    void UseVoices(std::vector<Text> voices) { appState_.voiceList = std::make_unique<TextList>(std::move(voices)); }

    // Held in members so they stay valid as long as library_, which is built from them once in
    // initTestCase.
    int argc_ = 1;
    char programName_[16] = "settings-test";
    char* argv_[2] = { programName_, nullptr };
    std::unique_ptr<WindowLibrary> library_;
    AppState appState_;

private slots:
    void initTestCase() { library_ = std::make_unique<WindowLibrary>(argc_, argv_); }

    // Each slot starts with no settings file, a fresh engine and three voices; speechVolume starts
    // at AppState's default, which the tests below read as 0.
    void init()
    {
        QFile::remove(QString::fromStdString(SettingsFilePath()));
        appState_ = AppState {};
        appState_.speechEngine = std::make_unique<ETextToSpeech>();
        UseVoices({ "Voice A", "Chinese (Mandarin)", "Voice C" });
    }

    void cleanup() { QFile::remove(QString::fromStdString(SettingsFilePath())); }

    // Without a file the window ignores appState_ ("Voice C", rate 4) and opens at the first
    // voice, "-10" out of 21 rates and volume 0; confirming stores those in appState_ and the
    // file.
    void withoutSettingsFileOffersFirstVoiceSlowestRateAndVolumeZero()
    {
        appState_.currentVoice = "Voice C";
        appState_.speechRate = 4;
        RunSettingsWindow([] {
            QCOMPARE(VoiceBox()->currentIndex(), 0);
            QCOMPARE(RateBox()->currentText(), QStringLiteral("-10"));
            QCOMPARE(RateBox()->count(), 21);
            QCOMPARE(VolumeBox()->text(), QStringLiteral("0"));
            QCOMPARE(Slider()->value(), 0);
            Button("确定")->click();
        });
        QCOMPARE(appState_.currentVoice, Text("Voice A"));
        QCOMPARE(appState_.speechRate, -10);
        QCOMPARE(appState_.speechVolume, 0);
        const auto saved = ReadSavedSettings();
        QVERIFY(saved.has_value());
        QCOMPARE(saved->voice, Text("Voice A"));
        QCOMPARE(saved->rate, Text("-10"));
        QCOMPARE(saved->volume, Text("0"));
    }

    // voiceIndex is the selection expected; -1 means none. When the saved name matches no voice,
    // index 3 lies past the three listed, so the window adds it as a fourth entry showing the
    // saved text, and a difference only in letter case is no match.
    void opensWithSavedValues_data()
    {
        QTest::addColumn<QByteArray>("voice");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("voiceIndex");
        QTest::addColumn<QString>("rateText");
        QTest::newRow("rate 3, volume 80") << QByteArray("Chinese (Mandarin)") << 3 << 80 << 1 << QStringLiteral("3");
        QTest::newRow("empty voice: no selection") << QByteArray() << 0 << 50 << -1 << QStringLiteral("0");
        QTest::newRow("letter case counts") << QByteArray("voice a") << -10 << 0 << 3 << QStringLiteral("-10");
        QTest::newRow("uninstalled voice and rate 15 shown as saved")
            << QByteArray("Gone Voice") << 15 << 100 << 3 << QStringLiteral("15");
    }

    void opensWithSavedValues()
    {
        QFETCH(QByteArray, voice);
        QFETCH(int, rate);
        QFETCH(int, volume);
        QFETCH(int, voiceIndex);
        QFETCH(QString, rateText);
        // For the first row this writes 当前语音库=Chinese (Mandarin), 语速=3 and 音量=80.
        WriteSettingsFile("当前语音库=" + voice + "\n语速=" + QByteArray::number(rate) + "\n音量=" + QByteArray::number(volume));
        // appState_ mirrors the file, as it would after loading at start-up.
        appState_.currentVoice = voice.toStdString();
        appState_.speechRate = rate;
        appState_.speechVolume = volume;
        RunSettingsWindow([&] {
            QCOMPARE(VoiceBox()->currentIndex(), voiceIndex);
            if (voiceIndex >= 0)
                QCOMPARE(VoiceBox()->currentText().toStdString(), voice.toStdString());
            QCOMPARE(RateBox()->currentText(), rateText);
            QCOMPARE(VolumeBox()->text(), QString::number(volume));
            QCOMPARE(Slider()->value(), volume);
            Button("确定")->click();
        });
        // Confirming without touching anything saves what was there.
        const auto saved = ReadSavedSettings();
        QVERIFY(saved.has_value());
        // Rate 15 must come back as "15", so the window keeps a saved rate outside its list rather
        // than clamping it.
        QCOMPARE(saved->voice, voice.toStdString());
        QCOMPARE(saved->rate, rateText.toStdString());
        QCOMPARE(saved->volume, std::to_string(volume));
    }

    // Of two entries with one description the first, index 1, is chosen, and a count of 3 shows
    // that no extra entry was added for the saved name.
    void twoVoicesWithOneDescriptionSelectTheFirst()
    {
        UseVoices({ "Voice A", "Twin", "Twin" });
        WriteSettingsFile("当前语音库=Twin\n语速=0\n音量=10");
        appState_.currentVoice = "Twin";
        RunSettingsWindow([] {
            QCOMPARE(VoiceBox()->count(), 3);
            QCOMPARE(VoiceBox()->currentIndex(), 1);
            Button("取消")->click();
        });
    }

    // Every typed character moves the slider at once: "1" gives 1, "15" gives 15; a '0' that would
    // make 150 brings up an error box and leaves "100" with the slider at 100. Cancelling then
    // writes no file.
    void typedVolumeMovesSliderAndRefusesMoreThan100()
    {
        RunSettingsWindow([] {
            QLineEdit* box = VolumeBox();
            box->setFocus();
            box->clear();
            TypeCharacter(box, QLatin1Char('1'));
            QCOMPARE(Slider()->value(), 1);
            TypeCharacter(box, QLatin1Char('5'));
            QCOMPARE(Slider()->value(), 15);
            // Queued before the keystroke, because the modal error box keeps TypeCharacter from
            // returning until it is dismissed; the zero-delay shot runs inside the box's event
            // loop.
            QTimer::singleShot(0, [] {
                QMessageBox* error = WaitForMessageBox();
                QVERIFY(error);
                QCOMPARE(error->text(), QStringLiteral("音量不能大于100"));
                QCOMPARE(error->windowTitle(), QStringLiteral("错误"));
                QCOMPARE(error->icon(), QMessageBox::Critical);
                error->defaultButton()->click();
            });
            TypeCharacter(box, QLatin1Char('0'));
            QCOMPARE(box->text(), QStringLiteral("100"));
            QCOMPARE(Slider()->value(), 100);
            Button("取消")->click();
        });
        QVERIFY(!SettingsFileExists());
    }

    // The box refuses a typed letter but takes pasted "abc"; both a negative number and text leave
    // the slider at 0, and confirming with "-5" stores 0.
    void negativeAndPastedTextPutSliderAtZero()
    {
        RunSettingsWindow([] {
            QLineEdit* box = VolumeBox();
            box->setFocus();
            Slider()->setFocus();
            // End puts the slider at its maximum, which the box must show as "100".
            QTest::keyClick(Slider(), Qt::Key_End);
            QCOMPARE(box->text(), QStringLiteral("100"));
            box->setFocus();
            box->selectAll();
            TypeCharacter(box, QLatin1Char('-'));
            TypeCharacter(box, QLatin1Char('5'));
            QCOMPARE(box->text(), QStringLiteral("-5"));
            QCOMPARE(Slider()->value(), 0);
            TypeCharacter(box, QLatin1Char('x'));
            QCOMPARE(box->text(), QStringLiteral("-5"));
            QApplication::clipboard()->setText(QStringLiteral("abc"));
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(box->text(), QStringLiteral("abc"));
            QCOMPARE(Slider()->value(), 0);
            box->setText(QStringLiteral("-5"));
            Button("确定")->click();
        });
        QCOMPARE(appState_.speechVolume, 0);
        QCOMPARE(ReadSavedSettings()->volume, Text("0"));
    }

    // The box follows every key: Right steps 1, PageUp then goes from 1 to 6, so a page is 5, and
    // Home returns to 0.
    void sliderKeysShowEachPositionInTheBox()
    {
        RunSettingsWindow([] {
            QSlider* slider = Slider();
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
            QCOMPARE(VolumeBox()->text(), QStringLiteral("1"));
            QTest::keyClick(slider, Qt::Key_PageUp);
            QCOMPARE(VolumeBox()->text(), QStringLiteral("6"));
            QTest::keyClick(slider, Qt::Key_Home);
            QCOMPARE(VolumeBox()->text(), QStringLiteral("0"));
            Button("确定")->click();
        });
        QCOMPARE(appState_.speechVolume, 0);
    }

    // Presses at the thumb's centre and moves 30 pixels right four times; each move must raise the
    // value and the box must already show it, not only after the release.
    void sliderDragShowsEachPositionInTheBox()
    {
        RunSettingsWindow([] {
            QSlider* slider = Slider();
            const QPoint grip = SliderThumbRect(slider).center();
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
            QVERIFY(slider->isSliderDown());
            int previous = 0;
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(slider, grip + QPoint(step * 30, 0));
                QVERIFY(slider->value() > previous);
                QCOMPARE(VolumeBox()->text(), QString::number(slider->value()));
                previous = slider->value();
            }
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, grip + QPoint(4 * 30, 0));
            QCOMPARE(VolumeBox()->text(), QString::number(previous));
            Button("确定")->click();
        });
        QVERIFY(appState_.speechVolume > 0);
        QCOMPARE(ReadSavedSettings()->volume, std::to_string(appState_.speechVolume));
    }

    // Every Enter from the volume box, keypad Enter or Return with any one modifier, confirms the
    // window.
    void enterInVolumeBoxConfirms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier);
    }

    void enterInVolumeBoxConfirms()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        RunSettingsWindow([&] {
            // With the slider at 0 and all the box's text selected, the typed 7 makes the volume
            // exactly 7.
            Slider()->setValue(0);
            QLineEdit* box = VolumeBox();
            box->setFocus();
            box->selectAll();
            TypeCharacter(box, QLatin1Char('7'));
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // The window closes through event handling after the key, so the check waits for it
            // rather than testing at once.
            QVERIFY(WaitUntil([] { return FindVisibleTopLevel(settingsWindow) == nullptr; }));
        });
        QCOMPARE(appState_.speechVolume, 7);
        QVERIFY(SettingsFileExists());
    }

    // Return on the voice box, the rate box or the slider leaves the window open; Escape closes it
    // without saving, so no file appears and speechVolume keeps its starting 0.
    void enterElsewhereAndEscapeDoNotSave()
    {
        RunSettingsWindow([] {
            for (QWidget* control : std::initializer_list<QWidget*> { VoiceBox(), RateBox(), Slider() }) {
                control->setFocus();
                QTest::keyClick(control, Qt::Key_Return);
                QVERIFY(FindVisibleTopLevel(settingsWindow));
            }
            QTest::keyClick(Slider(), Qt::Key_Escape);
            QVERIFY(WaitUntil([] { return FindVisibleTopLevel(settingsWindow) == nullptr; }));
        });
        QVERIFY(!SettingsFileExists());
        QCOMPARE(appState_.speechVolume, 0);
    }

    void savedVolumeAbove100IsRefusedBeforeTheWindowShows()
    {
        WriteSettingsFile("当前语音库=Voice A\n语速=0\n音量=150");
        appState_.currentVoice = "Voice A";
        appState_.speechVolume = 150;
        bool windowWasVisibleDuringBox = true;
        // Queued before the window opens so that it is already waiting when the refusal comes; it
        // records whether the window was visible behind the box.
        QTimer::singleShot(0, [&] {
            QMessageBox* error = WaitForMessageBox();
            QVERIFY(error);
            QCOMPARE(error->text(), QStringLiteral("音量不能大于100"));
            windowWasVisibleDuringBox = FindVisibleTopLevel(settingsWindow) != nullptr;
            error->defaultButton()->click();
        });
        // The poll in RunSettingsWindow waits out the error box, then finds the volume shown
        // clamped to 100.
        RunSettingsWindow([&] {
            QCOMPARE(VolumeBox()->text(), QStringLiteral("100"));
            QCOMPARE(Slider()->value(), 100);
            Button("取消")->click();
        });
        QVERIFY(!windowWasVisibleDuringBox);
        // Cancelling leaves appState_ at the refused 150; only the shown value was clamped.
        QCOMPARE(appState_.speechVolume, 150);
    }

    // With no voices the box is empty with no selection, and confirming stores and saves an empty
    // voice.
    void emptyVoiceListSavesEmptyVoice()
    {
        UseVoices({});
        RunSettingsWindow([] {
            QCOMPARE(VoiceBox()->count(), 0);
            QCOMPARE(VoiceBox()->currentIndex(), -1);
            Button("确定")->click();
        });
        QCOMPARE(appState_.currentVoice, Text());
        QCOMPARE(ReadSavedSettings()->voice, Text());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
