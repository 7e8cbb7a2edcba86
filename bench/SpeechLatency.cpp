// Time from Speak to the first audio written to the sound server, for a one-character text and a
// long one, and from that first sound's write to its arrival in the sink's monitor. A private
// PulseAudio daemon with its sink kept awake, as a desktop's sink is while anything plays.
// Usage: speech_latency <runs> <long text file>
// Prints one "<figure> <milliseconds>" line per run and figure.
#include "bench/FirstWriteProbe.h"
#include "bench/MonitorListener.h"
#include "platform/speech/ETextToSpeech.h"
#include "tests/support/PulseSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;

namespace {
// The voice of a fresh installation's settings; it reads Han with the pinyin voice.
const Text kVoice = "Chinese (Mandarin, latin as English)";
// Well above the keep-awake player's zeros and any dither, well below speech.
constexpr std::int16_t kLoud = 1000;

bool WaitFor(const auto& condition, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// One Speak on a fresh engine, as the first click of "试听" after start-up.
bool MeasureOnce(const Text& text, const std::string& name, MonitorListener& monitor)
{
    ETextToSpeech engine;
    if (!engine.Create() || !engine.SetVoice(kVoice) || !engine.SetRate(0) || !engine.SetVolume(100)) {
        std::fprintf(stderr, "no engine or no voice \"%s\"\n", kVoice.c_str());
        return false;
    }
    if (!monitor.WaitForQuiet(300ms, 10s)) {
        std::fprintf(stderr, "the monitor does not go quiet\n");
        return false;
    }
    FirstWriteProbe& probe = FirstWriteProbe::Instance();
    probe.Arm(kLoud);
    monitor.Arm();

    const Clock::time_point start = Clock::now();
    if (!engine.Speak(0, text)) {
        std::fprintf(stderr, "Speak failed\n");
        return false;
    }
    const Clock::time_point returned = Clock::now();
    const bool heard = WaitFor([&] { return probe.FirstSound() && monitor.FirstSound(); }, 10s);
    if (!probe.FirstWrite() || !heard) {
        std::fprintf(stderr, "no sound within 10 s\n");
        return false;
    }
    std::printf("speak_returns_%s %.3f\n", name.c_str(), Milliseconds(returned - start));
    std::printf("first_write_%s %.3f\n", name.c_str(), Milliseconds(*probe.FirstWrite() - start));
    // From the write of the first loud sample to hearing it, less the audio still queued ahead of
    // it in the stream (earlier writes and the start of its own), which plays first.
    const double ahead = 1000.0 * double(probe.SamplesBeforeSoundWrite() + probe.SoundOffsetSamples())
        / PulseSandbox::kSampleRate;
    const double sinceFirstWrite = Milliseconds(*monitor.FirstSound() - *probe.FirstWrite());
    std::printf("monitor_%s %.3f\n", name.c_str(), sinceFirstWrite - ahead);
    std::printf("sound_offset_%s %.3f\n", name.c_str(),
        1000.0 * double(probe.SoundOffsetSamples()) / PulseSandbox::kSampleRate);
    std::printf("sound_write_%s %.3f\n", name.c_str(),
        1000.0 * double(probe.SoundWriteSamples()) / PulseSandbox::kSampleRate);
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv)
{
    const int runs = argc == 3 ? std::atoi(argv[1]) : 0;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: speech_latency <runs> <long text file>\n");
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
    if (!sound.KeepSinkAwake()) {
        std::fprintf(stderr, "the keep-awake player did not start\n");
        return 1;
    }
    const std::unique_ptr<MonitorListener> monitor
        = MonitorListener::Open(sound.MonitorSource(), PulseSandbox::kSampleRate, kLoud);
    if (!monitor) {
        std::fprintf(stderr, "cannot listen to %s\n", sound.MonitorSource().c_str());
        return 1;
    }
    // Alternating, so that a change in the machine's load falls on both texts alike.
    for (int run = 0; run < runs; ++run) {
        if (!MeasureOnce("好", "1", *monitor) || !MeasureOnce(longText, "1000000", *monitor))
            return 1;
    }
    return 0;
}
