// "生成文件" into places that fail: a folder removed once the dialog has closed, a read-only
// folder, a full disk, and names that grow past the dialog's 259 characters once ".wav" is
// appended. The real main window, dialog and engine; the failing places are real too (small
// tmpfs mounts, which fail for root as well).

#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "platform/window/WindowLibrary.h"
#include "tests/faults/TmpfsMount.h"
#include "tests/support/WidgetQueries.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
const QString mainWindow = QStringLiteral("MainWindow");

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a case sets up: the folder to save in, the name to confirm (a full path) and what to do
// once the dialog has closed. Empty `chosen` when the case cannot run here; `skip` says why.
struct Place {
    QString folder;
    QString chosen;
    std::function<void()> afterDialog;
    QString skip;
};
} // namespace

class OutputFaultsTest : public QObject {
    Q_OBJECT

private:
    // Confirms `chosen` in the next save dialog, then runs `afterDialog` once it has closed and
    // before the file is written.
    void AnswerSaveDialog(const QString& chosen, const std::function<void()>& afterDialog)
    {
        QTimer::singleShot(0, this, [chosen, afterDialog] {
            QFileDialog* dialog = nullptr;
            QVERIFY(WaitUntil([&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }));
            if (afterDialog)
                QObject::connect(dialog, &QDialog::finished, dialog, afterDialog);
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    int argc_ = 1;
    char programName_[16] = "output-faults";
    char* argv_[2] = { programName_, nullptr };
    std::unique_ptr<WindowLibrary> library_;
    AppState appState_;
    // Short, so that a 259-character path leaves most of its length to the file's own name.
    QTemporaryDir scratch_ { QDir::tempPath() + QStringLiteral("/o-XXXXXX") };
    std::unique_ptr<TmpfsMount> mount_;

private slots:
    void initTestCase()
    {
        library_ = std::make_unique<WindowLibrary>(argc_, argv_);
        QVERIFY(scratch_.isValid());
    }

    void init()
    {
        appState_ = AppState {};
        InitAppState(appState_);
        appState_.speechVolume = 100;
    }

    void cleanup()
    {
        ReleaseAppState(appState_);
        mount_.reset();
    }

    void generateFileFailsQuietlyAndKeepsWhatWasThere_data();
    void generateFileFailsQuietlyAndKeepsWhatWasThere();
    void longNamesThatTheFileSystemTakesAreWritten_data();
    void longNamesThatTheFileSystemTakesAreWritten();
};

void OutputFaultsTest::generateFileFailsQuietlyAndKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folderRemovedAfterTheDialog") << QStringLiteral("removed");
    QTest::newRow("readOnlyFolder") << QStringLiteral("readOnly");
    QTest::newRow("fullDisk") << QStringLiteral("full");
    // 84 Han characters and ".wav" make 256 bytes, one more than a Linux file name may hold,
    // though the whole path is far below the dialog's 259 characters.
    QTest::newRow("nameLongerThanTheFileSystemTakes") << QStringLiteral("tooLong");
}

// Nothing is written, an existing file keeps its bytes, no temporary file is left, no message is
// shown, and the window goes on working.
void OutputFaultsTest::generateFileFailsQuietlyAndKeepsWhatWasThere()
{
    QFETCH(QString, kind);
    const QString folder = scratch_.filePath(kind);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray older = "an older file " + QByteArray(40000, 'x');
    QString chosen = folder + QStringLiteral("/speech");
    std::function<void()> afterDialog;
    if (kind == QStringLiteral("removed")) {
        afterDialog = [folder] { QDir(folder).removeRecursively(); };
    } else if (kind == QStringLiteral("readOnly") || kind == QStringLiteral("full")) {
        mount_ = std::make_unique<TmpfsMount>(folder.toStdString(), 96 * 1024);
        if (!mount_->IsMounted())
            QSKIP(mount_->Error().c_str());
        QVERIFY(WriteFile(chosen + QStringLiteral(".wav"), older));
        if (kind == QStringLiteral("readOnly"))
            QVERIFY(mount_->MakeReadOnly());
    } else {
        chosen = folder + QLatin1Char('/') + QString(84, u'音');
    }
    const QStringList before = Entries(folder);

    MainWindow window(*library_, appState_);
    library_->LoadStartupWindow(window.Definition());
    // About two minutes of speech, some 5 MB: far more than the full disk holds.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    FindControl<QPlainTextEdit>(mainWindow, QStringLiteral("编辑框1"))->setPlainText(text);
    AnswerSaveDialog(chosen, afterDialog);
    FindControl<QAbstractButton>(mainWindow, QStringLiteral("生成文件"))->click();

    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (kind == QStringLiteral("removed")) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QCOMPARE(Entries(folder), before);
        if (before.contains(QStringLiteral("speech.wav")))
            QVERIFY(Content(chosen + QStringLiteral(".wav")) == older);
    }
    QWidget* shown = FindVisibleTopLevel(mainWindow);
    QVERIFY(shown && shown->isEnabled());
    shown->close();
    QVERIFY(WaitUntil([] { return FindVisibleTopLevel(mainWindow) == nullptr; }));
}

void OutputFaultsTest::longNamesThatTheFileSystemTakesAreWritten_data()
{
    QTest::addColumn<QString>("shape");
    // 259 characters, the longest full path the dialog takes, 263 with ".wav".
    QTest::newRow("deepFolders") << QStringLiteral("deep");
    QTest::newRow("longLastName") << QStringLiteral("long");
    // 83 Han characters and ".wav": 253 bytes, just within a Linux file name.
    QTest::newRow("longHanName") << QStringLiteral("han");
}

// A long path followed by ".wav" is written as it stands, whether its length lies in the folders
// or in the file's own name, as long as that name still fits the 255 bytes Linux allows.
void OutputFaultsTest::longNamesThatTheFileSystemTakesAreWritten()
{
    QFETCH(QString, shape);
    QString folder = scratch_.path();
    if (shape == QStringLiteral("deep")) {
        folder += QStringLiteral("/deep");
        while (folder.size() < 240)
            folder += QStringLiteral("/folder");
    } else {
        folder += QLatin1Char('/') + shape;
    }
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = folder + QLatin1Char('/')
        + (shape == QStringLiteral("han") ? QString(83, u'音') : QString(259 - folder.size() - 1, u'n'));
    if (shape != QStringLiteral("han"))
        QCOMPARE(chosen.size(), 259);
    QVERIFY(chosen.size() <= 259);

    MainWindow window(*library_, appState_);
    library_->LoadStartupWindow(window.Definition());
    FindControl<QPlainTextEdit>(mainWindow, QStringLiteral("编辑框1"))->setPlainText(QStringLiteral("你好"));
    AnswerSaveDialog(chosen, {});
    FindControl<QAbstractButton>(mainWindow, QStringLiteral("生成文件"))->click();

    const QByteArray written = Content(chosen + QStringLiteral(".wav"));
    QVERIFY2(written.startsWith("RIFF"), qPrintable(Entries(folder).join(u' ')));
    QVERIFY(written.size() > 22050);
    QCOMPARE(Entries(folder).size(), 1);
    FindVisibleTopLevel(mainWindow)->close();
    QVERIFY(WaitUntil([] { return FindVisibleTopLevel(mainWindow) == nullptr; }));
}

int main(int argc, char** argv)
{
    // Before any thread starts: mounts made by the tests vanish with this process.
    TmpfsMount::UsePrivateMounts();
    QApplication application(argc, argv);
    OutputFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OutputFaultsTest.moc"
