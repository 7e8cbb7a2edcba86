// The real program in a real X session: start-up, the two speech actions, the ways out.

#include "tests/e2e/RunningProgram.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/XvfbSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// Geometry in failure messages as x,y width x height rather than as raw bytes.
void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace {
const QString mainTitle = QStringLiteral("文本转语音");
// Qt's save dialog, in Chinese where Qt's translations are installed.
const QString saveDialogTitle = QStringLiteral("(另存为|Save As)");

using namespace std::chrono_literals;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs xwininfo on the test's display; empty when it cannot be run.
QString Xwininfo(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(environment);
    xwininfo.start(QStringLiteral("xwininfo"), arguments);
    xwininfo.waitForFinished(10000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

// A window's place on the screen and its size, as xwininfo reports them.
QRect AbsoluteGeometry(const QProcessEnvironment& environment, const QString& windowId)
{
    const QString info = Xwininfo(environment, { QStringLiteral("-id"), windowId });
    const auto field = [&info](const QString& name) {
        const QRegularExpression line(name + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X")),
        field(QStringLiteral("Absolute upper-left Y")), field(QStringLiteral("Width")),
        field(QStringLiteral("Height")));
}

// Where a window manager has put the frame around a program's window: the window's parent.
QRect FrameGeometry(const QProcessEnvironment& environment, const QString& windowId)
{
    const QString tree = Xwininfo(environment, { QStringLiteral("-tree"), QStringLiteral("-id"), windowId });
    const QString parent
        = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree).captured(1);
    return parent.isEmpty() ? QRect() : AbsoluteGeometry(environment, parent);
}

class ProgramEndToEndTest : public ::testing::Test {
protected:
    // Points the program under test at a private sound server.
    void UseSoundServer(const PulseSandbox& sound)
    {
        for (const auto& [name, value] : sound.Environment())
            environment_.insert(QString::fromStdString(name), QString::fromStdString(value));
    }

    // Volume 100 and the default voice, so that "试听" is heard.
    static void WriteAudibleSettings(const RunningProgram& program)
    {
        QFile settings(program.SettingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // "[语音设置]", "当前语音库=", "语速=0", "音量=100" in the file's encoding.
        settings.write(QByteArray::fromHex(
                           "5bd3efd2f4c9e8d6c35d0d0ab5b1c7b0d3efd2f4bfe23d0d0ad3efcbd93d300d0ad2f4c1bf3d")
            + "100\r\n");
    }

    void SetUp() override
    {
        ASSERT_TRUE(display_.IsRunning()) << "Xvfb did not start";
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display_.Display());
    }

    // Saves a picture of the display for people to look at; the file name says what it shows.
    void SaveScreenshot(const QString& name) const
    {
        const QString folder = QStringLiteral(TTS_ARTIFACT_DIR);
        QDir().mkpath(folder);
        QProcess grab;
        grab.setProcessEnvironment(environment_);
        grab.start(QStringLiteral(TTS_SCREEN_GRAB_PATH), { folder + QLatin1Char('/') + name });
        grab.waitForFinished(10000);
    }

    XvfbSandbox display_;
    QProcessEnvironment environment_;
};

TEST_F(ProgramEndToEndTest, ShowsTheMainWindowCentredAndEndsWithEscape)
{
    RunningProgram program;
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.Output().toStdString();
    // Without a window manager there is no frame: the window's outer size is its own.
    const QRect geometry = program.Geometry(window);
    EXPECT_EQ(geometry, QRect((1280 - 552) / 2, (1024 - 511) / 2, 552, 511));
    program.Type(QStringLiteral("你好，世界"));
    SaveScreenshot(QStringLiteral("main-window.png"));
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(ProgramEndToEndTest, ExitFromTheFileMenuEndsWithZero)
{
    RunningProgram program;
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty());
    const QRect geometry = program.Geometry(window);
    program.ClickAt(geometry.left() + 20, geometry.top() + 10); // "文件" at the start of the menu bar
    program.Keys({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") });
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(ProgramEndToEndTest, GenerateFileWritesTheConfirmedNameFollowedByWav)
{
    RunningProgram program;
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty());
    program.Type(QStringLiteral("你好"));
    program.Keys({ QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space") });
    ASSERT_FALSE(program.WaitForWindow(saveDialogTitle).isEmpty());
    const QString chosen = program.Folder() + QStringLiteral("/greeting");
    program.Keys({ QStringLiteral("ctrl+a") });
    program.Type(chosen);
    program.Keys({ QStringLiteral("Return") });
    ASSERT_TRUE(program.WaitForWindowGone(saveDialogTitle));
    // The file is complete once the program answers again: Escape then ends it.
    program.Focus(window);
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(30000), 0);
    const QByteArray wav = ReadFile(chosen + QStringLiteral(".wav"));
    ASSERT_GE(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    EXPECT_GT(wav.size(), 22050) << "about half a second of speech or more was expected";
    EXPECT_FALSE(QFile::exists(chosen));
}

// A rate put into the settings file by hand outside -10..10 is ignored at every utterance: the
// engine keeps its normal rate, so "生成文件" writes as long a file as at rate 0.
TEST_F(ProgramEndToEndTest, AHandEditedRateOutsideTheRangeIsIgnored)
{
    const auto renderedBytes = [this](const QByteArray& rate) -> qint64 {
        RunningProgram program;
        QFile settings(program.SettingsFile());
        if (!settings.open(QIODevice::WriteOnly))
            return -1;
        // "[语音设置]", "语速=", "音量=100" in the file's encoding.
        settings.write(QByteArray::fromHex("5bd3efd2f4c9e8d6c35d0d0ad3efcbd93d") + rate
            + QByteArray::fromHex("0d0ad2f4c1bf3d3130300d0a"));
        settings.close();
        program.Start(environment_);
        const QString window = program.WaitForWindow(mainTitle);
        if (window.isEmpty())
            return -1;
        // Typed characters outside the keymap can be lost on a busy machine; these never are.
        program.Type(QStringLiteral("Hello world, this is a test."));
        program.Keys({ QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space") });
        if (program.WaitForWindow(saveDialogTitle).isEmpty())
            return -1;
        // The dialog opens in the program's folder, its current directory: a bare name lands there.
        const QString chosen = program.Folder() + QStringLiteral("/rate");
        program.Keys({ QStringLiteral("ctrl+a") });
        program.Type(QStringLiteral("rate"));
        program.Keys({ QStringLiteral("Return") });
        program.WaitForWindowGone(saveDialogTitle);
        program.Focus(window);
        program.Keys({ QStringLiteral("Escape") });
        EXPECT_EQ(program.ExitCode(30000), 0) << rate.toStdString();
        return QFileInfo(chosen + QStringLiteral(".wav")).size();
    };
    const double normal = double(renderedBytes("0"));
    const double outOfRange = double(renderedBytes("15"));
    const double fastest = double(renderedBytes("10"));
    ASSERT_GT(normal, 22050) << "about half a second of speech or more was expected";
    // espeak-ng's renderings of one text vary by about 1 % in length.
    EXPECT_NEAR(outOfRange / normal, 1.0, 0.05);
    EXPECT_LT(fastest / normal, 0.7);
}

// A window manager frames a window only once it is shown, so the frame is not known when the
// window is placed: the outer size and the centred place must still be the frame's.
TEST_F(ProgramEndToEndTest, UnderAWindowManagerTheFramesAreCentred)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "needs the openbox window manager and xwininfo";
    QProcess windowManager;
    windowManager.setProcessEnvironment(environment_);
    windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    ASSERT_TRUE(windowManager.waitForStarted(5000));
    const auto managing = [this] {
        return Xwininfo(environment_, { QStringLiteral("-root"), QStringLiteral("-children") })
            .contains(QStringLiteral("\"Openbox\""));
    };
    for (QDeadlineTimer deadline(10000); !managing() && !deadline.hasExpired();)
        QThread::msleep(50);
    ASSERT_TRUE(managing());

    RunningProgram program;
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.Output().toStdString();
    const QRect centred((1280 - 552) / 2, (1024 - 511) / 2, 552, 511);
    QRect frame;
    for (QDeadlineTimer deadline(10000); frame != centred && !deadline.hasExpired();)
        frame = FrameGeometry(environment_, window);
    EXPECT_EQ(frame, centred);

    const QRect client = AbsoluteGeometry(environment_, window);
    program.ClickAt(client.left() + 20, client.top() + 10); // "文件" at the start of the menu bar
    program.Keys({ QStringLiteral("Down"), QStringLiteral("Return") });
    const QRect settingsCentred((1280 - 351) / 2, (1024 - 253) / 2, 351, 253);
    QRect settingsFrame;
    for (QDeadlineTimer deadline(10000); settingsFrame != settingsCentred && !deadline.hasExpired();) {
        for (const QString& candidate : program.VisibleWindows(QStringLiteral(" ")))
            settingsFrame = FrameGeometry(environment_, candidate);
    }
    EXPECT_EQ(settingsFrame, settingsCentred);
    program.Keys({ QStringLiteral("Escape") });
    program.Focus(window);
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
    windowManager.terminate();
    windowManager.waitForFinished(5000);
}

// The settings beside the program are in force for the first utterance: its volume decides
// whether "试听" is heard.
struct ListenCase {
    const char* name;
    QByteArray volume;
    bool heard;
};

class ListenEndToEndTest : public ProgramEndToEndTest, public ::testing::WithParamInterface<ListenCase> { };

TEST_P(ListenEndToEndTest, ListenPlaysTheTypedTextAtTheSavedVolume)
{
    PulseSandbox sound;
    ASSERT_TRUE(sound.IsRunning()) << sound.Error();
    UseSoundServer(sound);
    SoundRecorder recorder(sound,
        (QDir::tempPath() + QStringLiteral("/listen-%1.wav").arg(QCoreApplication::applicationPid()))
            .toStdString());

    RunningProgram program;
    QFile settings(program.SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // "[语音设置]", "当前语音库=", "语速=0", "音量=" in the file's encoding.
    settings.write(
        QByteArray::fromHex("5bd3efd2f4c9e8d6c35d0d0ab5b1c7b0d3efd2f4bfe23d0d0ad3efcbd93d300d0ad2f4c1bf3d")
        + GetParam().volume + "\r\n");
    settings.close();
    program.Start(environment_);
    ASSERT_FALSE(program.WaitForWindow(mainTitle).isEmpty());
    program.Type(QStringLiteral("你好，世界。"));
    program.Keys({ QStringLiteral("Tab"), QStringLiteral("space") });

    const bool heard
        = recorder.WaitUntil([](auto samples) { return sound::Peak(samples) > 4 * sound::kSilenceThreshold; },
            GetParam().heard ? 20s : 4s);
    EXPECT_EQ(heard, GetParam().heard);
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
    recorder.Stop();
    QFile::remove(QString::fromStdString(recorder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Volumes, ListenEndToEndTest,
    ::testing::Values(ListenCase { "Volume100", "100", true }, ListenCase { "Volume0", "0", false }),
    [](const auto& tested) { return std::string(tested.param.name); });

// A sound server that hangs (stopped, it accepts connections and answers nothing) never freezes
// the window: "试听" returns, and Escape ends the program at once while the server still hangs.
// The limit tells that apart from waiting on the server, which would take seconds.
TEST_F(ProgramEndToEndTest, AHungSoundServerNeverHoldsTheWindow)
{
    PulseSandbox sound;
    ASSERT_TRUE(sound.IsRunning()) << sound.Error();
    UseSoundServer(sound);
    RunningProgram program;
    WriteAudibleSettings(program);
    program.Start(environment_);
    ASSERT_FALSE(program.WaitForWindow(mainTitle).isEmpty());
    program.Type(QStringLiteral("你好，世界。"));

    sound.Hang();
    program.Keys({ QStringLiteral("Tab"), QStringLiteral("space") });
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(3000), 0) << program.Output().toStdString();
    sound.Resume();
}

// The sound server dies while the program speaks and a new one starts (a desktop restarting its
// sound server): the next "试听" is heard without restarting the program.
TEST_F(ProgramEndToEndTest, ListenIsHeardAgainAfterTheSoundServerRestarted)
{
    PulseSandbox sound;
    ASSERT_TRUE(sound.IsRunning()) << sound.Error();
    UseSoundServer(sound);
    RunningProgram program;
    WriteAudibleSettings(program);
    program.Start(environment_);
    ASSERT_FALSE(program.WaitForWindow(mainTitle).isEmpty());
    program.Type(QStringLiteral("今天天气很好，我们一起去公园散步吧。今天天气很好，我们一起去公园散步吧。"));
    const auto heard = [](auto samples) { return sound::Peak(samples) > 4 * sound::kSilenceThreshold; };
    const QString recording = QDir::tempPath() + QStringLiteral("/restart-server-%1.wav");
    {
        SoundRecorder before(sound, recording.arg(QCoreApplication::applicationPid()).toStdString());
        program.Keys({ QStringLiteral("Tab"), QStringLiteral("space") });
        ASSERT_TRUE(before.WaitUntil(heard, 20s));
    }
    ASSERT_TRUE(sound.Restart()) << sound.Error();

    SoundRecorder after(sound, recording.arg(QCoreApplication::applicationPid()).toStdString());
    program.Keys({ QStringLiteral("space") });
    EXPECT_TRUE(after.WaitUntil(heard, 20s));
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
    after.Stop();
    QFile::remove(QString::fromStdString(after.Path()));
}

// Settings chosen in "设置" are saved, survive a restart and are in force for the next utterance.
TEST_F(ProgramEndToEndTest, SettingsChosenInTheWindowSurviveARestart)
{
    PulseSandbox sound;
    ASSERT_TRUE(sound.IsRunning()) << sound.Error();
    UseSoundServer(sound);

    RunningProgram program;
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty());
    const QRect geometry = program.Geometry(window);
    program.ClickAt(geometry.left() + 20, geometry.top() + 10);
    program.Keys({ QStringLiteral("Down"), QStringLiteral("Return") });
    // The settings window has no title; it is the one visible window besides the main window.
    QString settings;
    for (int attempt = 0; attempt < 100 && settings.isEmpty(); ++attempt) {
        for (const QString& candidate : program.VisibleWindows(QStringLiteral(".*")))
            if (candidate != window && program.Geometry(candidate).size() == QSize(351, 253))
                settings = candidate;
    }
    ASSERT_FALSE(settings.isEmpty());
    program.Focus(settings);
    SaveScreenshot(QStringLiteral("settings-window.png"));
    // Voice box: type-ahead to the first Chinese voice, the Mandarin one (a blank would open the
    // list); rate box: "5"; then on to the volume box.
    program.Type(QStringLiteral("Chinese"));
    program.Keys({ QStringLiteral("Tab") });
    program.Type(QStringLiteral("5"));
    program.Keys({ QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
        QStringLiteral("ctrl+a") });
    program.Type(QStringLiteral("80"));
    program.Keys({ QStringLiteral("Return") });
    program.Focus(window);
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);

    const QByteArray expected = QByteArray::fromHex("5bd3efd2f4c9e8d6c35d0d0ab5b1c7b0d3efd2f4bfe23d")
        + "Chinese (Mandarin, latin as English)\r\n" + QByteArray::fromHex("d3efcbd93d") + "5\r\n"
        + QByteArray::fromHex("d2f4c1bf3d") + "80\r\n";
    EXPECT_EQ(ReadFile(program.SettingsFile()).toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    SoundRecorder recorder(sound,
        (QDir::tempPath() + QStringLiteral("/restart-%1.wav").arg(QCoreApplication::applicationPid()))
            .toStdString());
    program.Start(environment_);
    ASSERT_FALSE(program.WaitForWindow(mainTitle).isEmpty());
    program.Type(QStringLiteral("你好"));
    program.Keys({ QStringLiteral("Tab"), QStringLiteral("space") });
    EXPECT_TRUE(recorder.WaitUntil(
        [](auto samples) { return sound::Peak(samples) > 4 * sound::kSilenceThreshold; }, 20s));
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
    recorder.Stop();
    QFile::remove(QString::fromStdString(recorder.Path()));
}

TEST_F(ProgramEndToEndTest, WithoutSpeechDataWarnsBeforeTheMainWindowAndStillRuns)
{
    QTemporaryDir emptyData;
    environment_.insert(QStringLiteral("ESPEAK_DATA_PATH"), emptyData.path());
    RunningProgram program;
    program.Start(environment_);
    const QString warning = program.WaitForWindow(QStringLiteral("信息："));
    ASSERT_FALSE(warning.isEmpty()) << program.Output().toStdString();
    EXPECT_TRUE(program.WaitForWindow(mainTitle, 300).isEmpty())
        << "the warning comes before the main window";
    SaveScreenshot(QStringLiteral("no-voice-warning.png"));
    program.Focus(warning);
    program.Keys({ QStringLiteral("Return") });
    ASSERT_FALSE(program.WaitForWindow(mainTitle).isEmpty());
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(), 0);
}
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
