// The real program on a private X display when its surroundings fail: no sound server, no CJK
// font, and "退出" while a thousand "试听" clicks are queued.

#include "tests/e2e/RunningProgram.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/XvfbSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

const QString mainTitle = QStringLiteral("文本转语音");
const QString saveDialogTitle = QStringLiteral("(另存为|Save As)");

class ProgramFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.IsRunning()) << "Xvfb did not start";
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display_.Display());
    }

    void UseSoundServer(const PulseSandbox& sound)
    {
        for (const auto& [name, value] : sound.Environment())
            environment_.insert(QString::fromStdString(name), QString::fromStdString(value));
    }

    // xdotool with arguments of our own, on the test's display.
    void Xdotool(const QStringList& arguments) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment_);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        xdotool.waitForFinished(60000);
    }

    // Types the text, renders it with "生成文件" into `chosen`.wav, and waits for the window to
    // answer again.
    static void GenerateFile(RunningProgram& program, const QString& window, const QString& chosen)
    {
        program.Focus(window);
        program.Keys({ QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space") });
        ASSERT_FALSE(program.WaitForWindow(saveDialogTitle).isEmpty());
        program.Keys({ QStringLiteral("ctrl+a") });
        program.Type(chosen);
        program.Keys({ QStringLiteral("Return") });
        ASSERT_TRUE(program.WaitForWindowGone(saveDialogTitle));
        program.Focus(window);
    }

    // Settings beside the program with the volume at 100: without a file it would be 0.
    static void WriteLoudSettings(const RunningProgram& program)
    {
        QFile settings(program.SettingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // "[语音设置]", "音量=100" in the file's encoding.
        settings.write(QByteArray::fromHex("5bd3efd2f4c9e8d6c35d0d0ad2f4c1bf3d3130300d0a"));
    }

    static double SpeechSeconds(const QString& path)
    {
        const std::optional<SoundFile> file = SoundFile::Read(path.toStdString());
        return file ? double(sound::SoundingLength(file->Samples())) / PulseSandbox::kSampleRate : 0.0;
    }

    XvfbSandbox display_;
    QProcessEnvironment environment_;
};

// Without a sound server "试听" is silently nothing and returns at once; "生成文件" still works.
TEST_F(ProgramFaultsTest, WithoutASoundServer)
{
    QTemporaryDir runtime;
    environment_.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime.filePath(QStringLiteral("none")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    RunningProgram program;
    WriteLoudSettings(program);
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.Output().toStdString();
    program.Type(QStringLiteral("你好"));
    const QString chosen = program.Folder() + QStringLiteral("/greeting");
    GenerateFile(program, window, chosen);
    // From "生成文件" back to "试听", pressed twice; a hang there would keep Escape from ending it.
    program.Keys({ QStringLiteral("shift+Tab"), QStringLiteral("space"), QStringLiteral("space"),
        QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(30000), 0) << program.Output().toStdString();
    EXPECT_GT(SpeechSeconds(chosen + QStringLiteral(".wav")), 0.3)
        << "in the folder: " << QDir(program.Folder()).entryList(QDir::Files).join(u' ').toStdString();
}

// With fonts that have no Chinese glyphs the program still starts, takes Chinese text and speaks
// it; only the look suffers.
TEST_F(ProgramFaultsTest, WithoutACjkFont)
{
    QTemporaryDir fonts;
    const QString config = fonts.filePath(QStringLiteral("fonts.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
               "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>"
        + fonts.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir>\n</fontconfig>\n");
    file.close();
    environment_.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    QProcess list;
    list.setProcessEnvironment(environment_);
    list.start(QStringLiteral("fc-list"), { QStringLiteral(":lang=zh") });
    ASSERT_TRUE(list.waitForFinished(30000));
    ASSERT_TRUE(list.readAllStandardOutput().trimmed().isEmpty()) << "a Chinese font is still visible";

    RunningProgram program;
    WriteLoudSettings(program);
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.Output().toStdString();
    program.Type(QStringLiteral("你好，世界"));
    const QString chosen = program.Folder() + QStringLiteral("/greeting");
    GenerateFile(program, window, chosen);
    program.Keys({ QStringLiteral("Escape") });
    EXPECT_EQ(program.ExitCode(30000), 0) << program.Output().toStdString();
    EXPECT_GT(SpeechSeconds(chosen + QStringLiteral(".wav")), 0.5)
        << "the typed text did not reach the engine";
}

// A thousand "试听" presses as fast as the keyboard goes, then "退出" from the menu while the
// queued speech plays: the program ends with 0 at once and the sound stops.
TEST_F(ProgramFaultsTest, ExitWhileAThousandListenClicksAreQueued)
{
    PulseSandbox sound;
    ASSERT_TRUE(sound.IsRunning()) << sound.Error();
    ASSERT_TRUE(sound.KeepSinkAwake());
    UseSoundServer(sound);
    QTemporaryDir scratch;
    SoundRecorder recorder(sound, scratch.filePath(QStringLiteral("monitor.wav")).toStdString());

    RunningProgram program;
    WriteLoudSettings(program);
    program.Start(environment_);
    const QString window = program.WaitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.Output().toStdString();
    program.Type(QStringLiteral("你好，世界。"));
    program.Keys({ QStringLiteral("Tab") });
    Xdotool({ QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("1000"),
        QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("space") });
    ASSERT_TRUE(recorder.WaitUntil(
        [](auto samples) { return sound::Peak(samples) > 4 * sound::kSilenceThreshold; }, 30s));

    const QRect geometry = program.Geometry(window);
    program.ClickAt(geometry.left() + 20, geometry.top() + 10); // "文件"
    program.Keys({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") });
    EXPECT_EQ(program.ExitCode(30000), 0) << program.Output().toStdString();

    ASSERT_TRUE(recorder.WaitForMoreSamples(2 * PulseSandbox::kSampleRate, 20s));
    const std::vector<std::int16_t> samples = recorder.Samples();
    EXPECT_EQ(sound::Peak(std::span(samples).last(PulseSandbox::kSampleRate)), 0)
        << "speech goes on after the end";
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
