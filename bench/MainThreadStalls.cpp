// The largest gap between two turns of the user-interface thread's event loop while Speak plays
// a long text, as "试听" does: a 1 ms timer ticks throughout, Speak is called from the loop
// (so its own duration counts), and the longest interval between ticks is the stall. The same
// loop without speech, in the same run, shows what the machine's scheduling alone costs.
// Usage: main_thread_stalls <runs> <long text file>
// Prints "stall_speaking <ms>", "stall_idle <ms>" and "speak_call <ms>" (how long the call to
// Speak itself took) once per run.
#include "bench/Clock.h"
#include "platform/speech/ETextToSpeech.h"
#include "tests/support/PulseSandbox.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace {
const Text kVoice = "Chinese (Mandarin, latin as English)";
constexpr int kSpeakAfterMs = 200;
constexpr int kWatchMs = 3000;

// Runs the event loop for kWatchMs with a 1 ms timer; `atStart` runs from the loop after
// kSpeakAfterMs. Returns the largest interval between two ticks, in milliseconds.
double LargestGap(const std::function<void()>& atStart)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    Clock::time_point last = Clock::now();
    double largest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        largest = std::max(largest, Milliseconds(now - last));
        last = now;
    });
    QTimer::singleShot(kSpeakAfterMs, Qt::PreciseTimer, atStart);
    QTimer::singleShot(kWatchMs, Qt::PreciseTimer, [] { QCoreApplication::quit(); });
    last = Clock::now();
    ticker.start();
    QCoreApplication::exec();
    return largest;
}
}

int main(int argc, char** argv)
{
    const int runs = argc == 3 ? std::atoi(argv[1]) : 0;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: main_thread_stalls <runs> <long text file>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const Text longText { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };

    PulseSandbox sound;
    if (!sound.IsRunning()) {
        std::fprintf(stderr, "%s\n", sound.Error().c_str());
        return 1;
    }
    sound.UseInThisProcess();
    sound.KeepSinkAwake();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    for (int run = 0; run < runs; ++run) {
        ETextToSpeech engine;
        if (!engine.Create()) {
            std::fprintf(stderr, "no speech engine\n");
            return 1;
        }
        bool spoken = false;
        Clock::duration call {};
        const double speaking = LargestGap([&] {
            // What "试听" does: apply the settings, then Speak.
            engine.SetVoice(kVoice);
            engine.SetRate(0);
            engine.SetVolume(100);
            const Clock::time_point start = Clock::now();
            spoken = engine.Speak(0, longText);
            call = Clock::now() - start;
        });
        if (!spoken) {
            std::fprintf(stderr, "Speak failed\n");
            return 1;
        }
        engine.Destroy();
        const double idle = LargestGap([] {});
        std::printf(
            "stall_speaking %.3f\nstall_idle %.3f\nspeak_call %.3f\n", speaking, idle, Milliseconds(call));
        std::fflush(stdout);
    }
    return 0;
}
