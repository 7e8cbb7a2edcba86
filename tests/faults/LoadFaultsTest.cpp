// Load on the main window: a thousand "试听" clicks in a row and ten megabytes pasted into the
// text box. The real window, engine and a private sound server: memory stays bounded, the window
// keeps answering, speech is heard, and the clean-up ends the speech at once.

#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "platform/window/WindowLibrary.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/WidgetQueries.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <malloc.h>

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
using namespace std::chrono_literals;

const QString mainWindow = QStringLiteral("MainWindow");

// Bytes the program holds on its heap now. The address sanitizer keeps freed memory in
// quarantine for a while, so there the allocator's own count of live bytes is asked instead.
std::size_t HeapInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

bool Heard(std::span<const std::int16_t> samples)
{
    return sound::Peak(samples) > 4 * sound::kSilenceThreshold;
}
} // namespace

class LoadFaultsTest : public QObject {
    Q_OBJECT

private:
    QPlainTextEdit* TextBox() const
    {
        return FindControl<QPlainTextEdit>(mainWindow, QStringLiteral("编辑框1"));
    }
    QAbstractButton* ListenButton() const
    {
        return FindControl<QAbstractButton>(mainWindow, QStringLiteral("试听"));
    }

    // The event loop still answers: a timer queued now runs soon.
    static bool Answers()
    {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        return WaitUntil([&ran] { return ran; }, 5000);
    }

    // The clean-up as the program runs it at the end, on another thread so that a hang fails the
    // test; afterwards the sound has stopped.
    void EndsAtOnce()
    {
        std::future<void> released = std::async(std::launch::async, [this] { ReleaseAppState(appState_); });
        QVERIFY2(released.wait_for(10s) == std::future_status::ready, "the clean-up hangs");
        QVERIFY(recorder_->WaitForMoreSamples(2 * PulseSandbox::kSampleRate, 20s));
        const std::vector<std::int16_t> samples = recorder_->Samples();
        QCOMPARE(sound::Peak(std::span(samples).last(PulseSandbox::kSampleRate)), 0);
    }

    int argc_ = 1;
    char programName_[16] = "load-faults";
    char* argv_[2] = { programName_, nullptr };
    std::unique_ptr<PulseSandbox> sound_;
    std::unique_ptr<WindowLibrary> library_;
    std::unique_ptr<MainWindow> window_;
    AppState appState_;
    QTemporaryDir scratch_;
    std::unique_ptr<SoundRecorder> recorder_;

private slots:
    void initTestCase()
    {
        // Before the engine's threads start, which read the environment.
        sound_ = std::make_unique<PulseSandbox>();
        QVERIFY2(sound_->IsRunning(), sound_->Error().c_str());
        sound_->UseInThisProcess();
        QVERIFY(sound_->KeepSinkAwake());
        library_ = std::make_unique<WindowLibrary>(argc_, argv_);
    }

    void init()
    {
        appState_ = AppState {};
        InitAppState(appState_);
        appState_.speechVolume = 100;
        window_ = std::make_unique<MainWindow>(*library_, appState_);
        library_->LoadStartupWindow(window_->Definition());
        QVERIFY(TextBox() && ListenButton());
        recorder_ = std::make_unique<SoundRecorder>(
            *sound_, scratch_.filePath(QStringLiteral("monitor.wav")).toStdString());
        QVERIFY(recorder_->IsRecording());
    }

    void cleanup()
    {
        ReleaseAppState(appState_);
        recorder_.reset();
        if (QWidget* shown = FindVisibleTopLevel(mainWindow))
            shown->close();
        QVERIFY(WaitUntil([] { return FindVisibleTopLevel(mainWindow) == nullptr; }));
        window_.reset();
    }

    // Every click queues the text behind the speech still playing; a thousand clicks on a text of
    // 100 KB must not hold a thousand copies of it (100 MB).
    void aThousandListenClicks()
    {
        QString text;
        while (text.size() < 100000)
            text += QStringLiteral("This sentence is queued again and again by a very impatient user. ");
        TextBox()->setPlainText(text);
        ListenButton()->click(); // the first click connects to the sound server
        QVERIFY(recorder_->WaitUntil(Heard, 20s));

        const std::size_t before = HeapInUse();
        for (int click = 1; click < 1000; ++click)
            ListenButton()->click();
        const std::size_t after = HeapInUse();
        const std::size_t growth = after > before ? after - before : 0;
        qInfo("the heap grew by %zu bytes over 999 clicks", growth);
        QVERIFY2(growth < 20'000'000, qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(growth)));
        QVERIFY(Answers());
        EndsAtOnce();
    }

    // Ten megabytes pasted through the clipboard: the box holds all of it, "试听" is heard without
    // the whole text being worked through first, and the window keeps answering.
    void tenMegabytesPasted()
    {
        QString text;
        const QString line = QStringLiteral("这是一段很长的粘贴文字，其中也有 English words 和数字 2024。\n");
        while (text.size() * 2 < 10'000'000)
            text += line;
        QApplication::clipboard()->setText(text);
        TextBox()->setFocus();
        QTest::keyClick(TextBox(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TextBox()->document()->characterCount() - 1, text.size());

        ListenButton()->click();
        QVERIFY(recorder_->WaitUntil(Heard, 20s));
        QVERIFY(Answers());
        EndsAtOnce();
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LoadFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LoadFaultsTest.moc"
