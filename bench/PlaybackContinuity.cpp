// Whether "试听" runs dry: a Chinese text of about 15 s is rendered to a file, then spoken through
// a private PulseAudio daemon while the sink's monitor is recorded, once with the machine as it
// is and once with every core kept busy by spinning threads. A stream that runs dry stretches
// what is heard by its gaps, so the heard length is compared with the rendered one; the engine
// reports its underruns on the error output, which is counted here.
// Usage: playback_continuity <runs> <work folder>
// Prints "heard_ratio_<idle|loaded> <ratio>" and "underruns_<idle|loaded> <count>" per run.
#include "platform/speech/ETextToSpeech.h"
#include "tests/support/CpuLoad.h"
#include "tests/support/ErrorOutputCapture.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>

using namespace std::chrono_literals;

namespace {
const Text kVoice = "Chinese (Mandarin, latin as English)";
const Text kText = "今天天气很好我们一起去公园散步吧公园里有很多人在跑步和打太极拳孩子们在草地上放风筝"
                   "老人们坐在长椅上聊天湖边的柳树已经发芽了远处传来一阵阵鸟叫声大家都觉得春天真的来了";

std::size_t SoundingLength(const SoundFile& file)
{
    return sound::SoundingLength(file.Samples());
}

std::uint64_t ReportedUnderruns(const std::string& errors)
{
    std::uint64_t total = 0;
    const std::regex report("ran dry ([0-9]+) times");
    for (auto it = std::sregex_iterator(errors.begin(), errors.end(), report); it != std::sregex_iterator();
         ++it)
        total += std::stoull((*it)[1].str());
    return total;
}

bool MeasureOnce(const PulseSandbox& sound, const std::string& folder, std::size_t rendered, const char* name)
{
    const std::string path = folder + "/heard.wav";
    const ErrorOutputCapture errors;
    std::optional<CpuLoad> load;
    if (std::string(name) == "loaded")
        load.emplace();
    {
        ETextToSpeech engine;
        if (!engine.Create() || !engine.SetVoice(kVoice) || !engine.SetVolume(100))
            return false;
        SoundRecorder recorder(sound, path);
        if (!engine.Speak(0, kText))
            return false;
        const auto finished = [](std::span<const std::int16_t> samples) {
            const std::optional<std::size_t> last = sound::LastAbove(samples, sound::kSilenceThreshold);
            return last && samples.size() > *last + PulseSandbox::kSampleRate;
        };
        if (!recorder.WaitUntil(finished, 60s))
            return false;
        recorder.Stop();
    } // the engine reports underruns as it closes its output
    load.reset();
    const std::optional<SoundFile> heard = SoundFile::Read(path);
    if (!heard)
        return false;
    std::printf("heard_ratio_%s %.4f\n", name, double(SoundingLength(*heard)) / double(rendered));
    std::printf(
        "underruns_%s %llu\n", name, static_cast<unsigned long long>(ReportedUnderruns(errors.Text())));
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv)
{
    const int runs = argc == 3 ? std::atoi(argv[1]) : 0;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: playback_continuity <runs> <work folder>\n");
        return 2;
    }
    const std::string folder = argv[2];
    PulseSandbox sound;
    if (!sound.IsRunning()) {
        std::fprintf(stderr, "%s\n", sound.Error().c_str());
        return 1;
    }
    sound.UseInThisProcess();

    std::size_t rendered = 0;
    {
        ETextToSpeech engine;
        const std::string path = folder + "/rendered.wav";
        if (!engine.Create() || !engine.SetVoice(kVoice) || !engine.SetVolume(100)
            || !engine.SpeakToFile(0, kText, path)) {
            std::fprintf(stderr, "cannot render the text\n");
            return 1;
        }
        rendered = SoundingLength(*SoundFile::Read(path));
        std::printf("rendered_seconds %.3f\n", double(rendered) / PulseSandbox::kSampleRate);
    }
    for (int run = 0; run < runs; ++run) {
        if (!MeasureOnce(sound, folder, rendered, "idle")
            || !MeasureOnce(sound, folder, rendered, "loaded")) {
            std::fprintf(stderr, "a playback was not heard to its end\n");
            return 1;
        }
    }
    return 0;
}
