// The Debian package as a user gets it: built with cpack, checked by lintian, unpacked into a
// scratch root and started there as an unprivileged user on a private X display. The program's
// folder is then one that user may not write, so the settings go to the user's own folder: the
// first start finds the shipped ones, and a choice made in "设置" survives a restart.

#include "tests/e2e/RunningProgram.h"
#include "tests/support/XvfbSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString mainTitle = QStringLiteral("文本转语音");
constexpr uid_t kNobody = 65534;

struct Output {
    int exitCode = -1;
    QString text; // standard output and error together
};

Output RunCommand(const QString& program, const QStringList& arguments, int milliseconds = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished();
        return { -1, QStringLiteral("%1 did not finish in time").arg(program) };
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAll()) };
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings file's bytes for the Mandarin voice with the given rate and volume.
QByteArray Settings(const QByteArray& rate, const QByteArray& volume)
{
    return QByteArray::fromHex("5bd3efd2f4c9e8d6c35d0d0ab5b1c7b0d3efd2f4bfe23d")
        + "Chinese (Mandarin, latin as English)\r\n" + QByteArray::fromHex("d3efcbd93d") + rate + "\r\n"
        + QByteArray::fromHex("d2f4c1bf3d") + volume + "\r\n";
}

// Gives a folder its write permission back when it goes, so that the scratch tree can be removed
// by a user without root's rights.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder)
        : folder_(std::move(folder))
    {
        ::chmod(folder_.toLocal8Bit().constData(), 0555);
    }
    ~ReadOnlyFolder() { ::chmod(folder_.toLocal8Bit().constData(), 0755); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString folder_;
};

class PackageTest : public ::testing::Test {
protected:
    // The package is built once from this build folder for all the tests.
    static void SetUpTestSuite()
    {
        packageFolder_ = std::make_unique<QTemporaryDir>();
        const QString out = packageFolder_->path();
        const Output cpack = RunCommand(QStringLiteral("cpack"),
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QStringLiteral(TTS_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out });
        const QStringList packages
            = QDir(out).entryList({ QStringLiteral("texttospeech_*.deb") }, QDir::Files);
        if (cpack.exitCode == 0 && packages.size() == 1)
            package_ = out + QLatin1Char('/') + packages.first();
        else
            cpackOutput_ = cpack.text;
    }
    static void TearDownTestSuite() { packageFolder_.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(package_.isEmpty()) << "cpack made no package: " << cpackOutput_.toStdString();
        ASSERT_TRUE(work_.isValid());
        // The unprivileged user must reach the unpacked tree and its own folders.
        ASSERT_EQ(::chmod(work_.path().toLocal8Bit().constData(), 0755), 0);
    }

    // A folder of the unprivileged user's own, for its home and run-time files.
    QString UserFolder(const QString& name) const
    {
        const QString folder = work_.filePath(name);
        QDir().mkpath(folder);
        ::chmod(folder.toLocal8Bit().constData(), 0700);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(folder.toLocal8Bit().constData(), kNobody, kNobody), 0);
        }
        return folder;
    }

    static inline std::unique_ptr<QTemporaryDir> packageFolder_;
    static inline QString package_;
    static inline QString cpackOutput_;
    QTemporaryDir work_;
};

TEST_F(PackageTest, LintianFindsNoErrors)
{
    const QString package = package_;
    // Every tag up to the pedantic ones is listed, so that the test log shows them; errors fail.
    const Output lintian = RunCommand(QStringLiteral("lintian"),
        { QStringLiteral("--fail-on"), QStringLiteral("error"), QStringLiteral("--info"),
            QStringLiteral("--display-info"), QStringLiteral("--display-experimental"),
            QStringLiteral("--pedantic"), package });
    std::fputs(lintian.text.toUtf8().constData(), stdout);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.text.toStdString();
    EXPECT_FALSE(lintian.text.contains(
        QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)));
    RecordProperty("lintian", lintian.text.trimmed().toStdString());
}

TEST_F(PackageTest, NamesWhatItNeedsBesideTheLibraries)
{
    const QString package = package_;
    const Output depends = RunCommand(
        QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), package, QStringLiteral("Depends") });
    ASSERT_EQ(depends.exitCode, 0) << depends.text.toStdString();
    // Found by dpkg-shlibdeps in the program, and named by hand: the voices and a Chinese font.
    for (const char* needed :
        { "libespeak-ng1", "libpulse0", "libqt6widgets6", "espeak-ng-data", "fonts-noto-cjk" })
        EXPECT_TRUE(depends.text.contains(QLatin1String(needed)))
            << needed << " missing from " << depends.text.toStdString();
}

// The installed program, as the user nobody: the window appears; the first confirmation of "设置"
// saves the shipped settings into the user's folder unchanged; a choice made there is kept; and the
// next start shows it, so that confirming again changes nothing.
TEST_F(PackageTest, TheInstalledProgramKeepsSettingsInTheUsersFolder)
{
    XvfbSandbox display;
    ASSERT_TRUE(display.IsRunning()) << "Xvfb did not start";
    const QString package = package_;
    const QString root = work_.filePath(QStringLiteral("root"));
    const Output unpack = RunCommand(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), package, root });
    ASSERT_EQ(unpack.exitCode, 0) << unpack.text.toStdString();
    const QString program = root + QStringLiteral("/usr/bin/texttospeech");
    ASSERT_TRUE(QFile::exists(program));
    const QByteArray shipped = ReadFile(root + QStringLiteral("/usr/share/texttospeech/config.ini"));
    ASSERT_EQ(shipped, Settings("0", "100"));
    // Not the user's to write, whoever runs the test.
    const ReadOnlyFolder programFolder(root + QStringLiteral("/usr/bin"));

    const QString home = UserFolder(QStringLiteral("home"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("DISPLAY"), display.Display());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), UserFolder(QStringLiteral("runtime")));
    // No sound server: "试听" is not used here.
    environment.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + work_.filePath(QStringLiteral("none")));
    QStringList launcher;
    if (::geteuid() == 0)
        launcher = { QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), QStringLiteral("--") };
    RunningProgram running(program, launcher);
    const QString settingsFile = home + QStringLiteral("/.config/texttospeech/config.ini");

    // Opens "设置", moves to the volume box after the given keys for the voice and rate boxes, and
    // confirms with Enter; then closes the program.
    const auto confirmSettings = [&](const QString& rate, const QString& volume) {
        running.Start(environment);
        const QString window = running.WaitForWindow(mainTitle);
        ASSERT_FALSE(window.isEmpty()) << running.Output().toStdString();
        const QRect geometry = running.Geometry(window);
        running.ClickAt(geometry.left() + 20, geometry.top() + 10);
        running.Keys({ QStringLiteral("Down"), QStringLiteral("Return") });
        QString settings;
        for (int attempt = 0; attempt < 100 && settings.isEmpty(); ++attempt) {
            for (const QString& candidate : running.VisibleWindows(QStringLiteral(".*")))
                if (candidate != window && running.Geometry(candidate).size() == QSize(351, 253))
                    settings = candidate;
        }
        ASSERT_FALSE(settings.isEmpty()) << "the settings window did not open";
        running.Focus(settings);
        running.Keys({ QStringLiteral("Tab") });
        if (!rate.isEmpty())
            running.Type(rate);
        running.Keys(
            { QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab") });
        if (!volume.isEmpty()) {
            running.Keys({ QStringLiteral("ctrl+a") });
            running.Type(volume);
        }
        running.Keys({ QStringLiteral("Return") });
        // The main window takes keys again only once the modal settings window has gone.
        for (int attempt = 0;
             attempt < 200 && running.VisibleWindows(QStringLiteral(".*")).contains(settings); ++attempt)
            QThread::msleep(50);
        running.Focus(window);
        running.Keys({ QStringLiteral("Escape") });
        EXPECT_EQ(running.ExitCode(), 0) << running.Output().toStdString();
    };

    // First start: nothing of the user's yet, so the shipped settings are shown and saved as they are.
    confirmSettings({}, {});
    EXPECT_EQ(ReadFile(settingsFile).toHex(' ').toStdString(), shipped.toHex(' ').toStdString());
    // A choice of rate and volume.
    confirmSettings(QStringLiteral("5"), QStringLiteral("80"));
    EXPECT_EQ(ReadFile(settingsFile).toHex(' ').toStdString(), Settings("5", "80").toHex(' ').toStdString());
    // After a restart the window shows that choice: confirming it as it stands keeps the file.
    confirmSettings({}, {});
    EXPECT_EQ(ReadFile(settingsFile).toHex(' ').toStdString(), Settings("5", "80").toHex(' ').toStdString());

    EXPECT_EQ(QDir(root + QStringLiteral("/usr/bin")).entryList(QDir::Files),
        QStringList { QStringLiteral("texttospeech") });
    EXPECT_EQ(ReadFile(root + QStringLiteral("/usr/share/texttospeech/config.ini")), shipped);
    // The render helper lies where the program looks for it from /usr/bin; it starts (every library
    // it needs is found) and refuses to run without a request from the program.
    const QString helper = root + QStringLiteral("/usr/libexec/texttospeech/texttospeech-render");
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
    EXPECT_EQ(RunCommand(helper, {}).exitCode, 4) << "the render helper did not start";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
