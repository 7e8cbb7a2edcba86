// What a hung sound server (stopped with SIGSTOP: it accepts connections and answers nothing)
// costs the caller: the time Speak takes, and the time Destroy takes, the clean-up at the end of
// the program, once while the engine is connecting to the hung server and once after the server
// hung in the middle of speech.
// Usage: hung_server <runs>
// Prints "<figure> <milliseconds>" per run: speak_hung, destroy_connecting, destroy_speaking.
#include "bench/Clock.h"
#include "platform/speech/ETextToSpeech.h"
#include "tests/support/PulseSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {
const Text kText = "今天天气很好，我们一起去公园散步吧。公园里有很多人在跑步和打太极拳。";

bool MeasureOnce(PulseSandbox& sound)
{
    {
        ETextToSpeech engine;
        if (!engine.Create() || !engine.SetVolume(100))
            return false;
        sound.Hang();
        const Clock::time_point start = Clock::now();
        engine.Speak(0, kText);
        std::printf("speak_hung %.3f\n", Milliseconds(Clock::now() - start));
        std::this_thread::sleep_for(100ms); // the worker is now waiting on the server
        const Clock::time_point destroying = Clock::now();
        engine.Destroy();
        std::printf("destroy_connecting %.3f\n", Milliseconds(Clock::now() - destroying));
        sound.Resume();
    }
    {
        ETextToSpeech engine;
        if (!engine.Create() || !engine.SetVolume(100) || !engine.Speak(0, kText + kText + kText))
            return false;
        std::this_thread::sleep_for(1s); // speaking, the stream's reserve full
        sound.Hang();
        std::this_thread::sleep_for(500ms); // the worker now waits for room in the stream
        const Clock::time_point destroying = Clock::now();
        engine.Destroy();
        std::printf("destroy_speaking %.3f\n", Milliseconds(Clock::now() - destroying));
        sound.Resume();
    }
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv)
{
    const int runs = argc == 2 ? std::atoi(argv[1]) : 0;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: hung_server <runs>\n");
        return 2;
    }
    PulseSandbox sound;
    if (!sound.IsRunning()) {
        std::fprintf(stderr, "%s\n", sound.Error().c_str());
        return 1;
    }
    sound.UseInThisProcess();
    for (int run = 0; run < runs; ++run) {
        if (!MeasureOnce(sound)) {
            std::fprintf(stderr, "no engine\n");
            return 1;
        }
    }
    return 0;
}
