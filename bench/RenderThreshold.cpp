// How long a text must be before rendering it in two parts, one by a render helper, beats one
// process: both renders of texts of growing length, alternating, in this process. The text mixes
// Chinese sentences with English words, read with the pinyin voice, whose Han and Latin runs are
// segments of their own, so that the cut falls at the middle whatever the length.
// Usage: render_threshold <runs> <folder>; prints "threshold_single_<characters> <ms>",
// "threshold_parted_<characters> <ms>" and "threshold_bytes_<characters> <bytes>" lines.

#include "bench/Clock.h"
#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/VoicePlans.h"
#include "platform/speech/WavFileWriter.h"
#include "platform/speech/parts/PartedRender.h"
#include "platform/speech/parts/RenderHelper.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {
constexpr std::string_view kSentences[]
    = { "春天来了，山上的花都开了。", "小河里的冰也化了，河水哗哗地流着。",
          "孩子们在田野里放风筝，笑声传得很远很远。", "老人坐在门口晒太阳，一边喝茶一边讲着过去的故事。" };
constexpr std::string_view kWords[] = { "Hello ", "Spring ", "Good ", "Story " };

// `characters` code points: sentences, each followed by an English word.
std::string MixedText(std::size_t characters)
{
    std::string text;
    std::size_t count = 0;
    for (std::size_t i = 0; count < characters; ++i) {
        const std::string_view sentence = kSentences[i % 4];
        text += sentence;
        count += sentence.size() / 3;
        text += kWords[i % 4];
        count += kWords[i % 4].size();
    }
    return text;
}
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_threshold <runs> <folder>\n");
        return 2;
    }
    const int runs = std::stoi(argv[1]);
    const std::string target = std::string(argv[2]) + "/threshold.wav";
    const std::unique_ptr<EspeakSynthesizer> synthesizer = EspeakSynthesizer::Open();
    const std::optional<std::filesystem::path> lexicon = MandarinReader::FindLexicon();
    const std::optional<std::filesystem::path> helper = RenderHelper::Find();
    const std::unique_ptr<MandarinReader> reader = lexicon ? MandarinReader::Open(*lexicon) : nullptr;
    if (!synthesizer || !reader || !helper) {
        std::fprintf(stderr, "no synthesizer, lexicon or render helper\n");
        return 1;
    }
    Utterance utterance;
    const std::vector<VoicePlan> plans = PlanVoices(synthesizer->Voices());
    for (const VoicePlan& plan : plans) {
        if (plan.voice == "sit/cmn-Latn-pinyin")
            utterance.plan = plan;
    }
    const std::atomic<bool> running { false };
    const auto render = [&](const std::string& text, const std::vector<std::size_t>& cuts) {
        const auto started = Clock::now();
        const std::unique_ptr<WavFileWriter> writer
            = WavFileWriter::Create(target, static_cast<std::uint32_t>(synthesizer->SampleRate()));
        PartedRender parted(*synthesizer, text, utterance, reader.get(), *lexicon);
        if (!writer || !parted.Render(cuts, helper, *writer, running) || !writer->Commit()
            || parted.PartsByHelpers() != cuts.size())
            return -1.0;
        return Milliseconds(Clock::now() - started);
    };
    for (const std::size_t characters : { 100, 200, 400, 800, 1600, 3200, 6400 }) {
        const std::string text = MixedText(characters);
        const std::vector<std::size_t> cuts = SpeechPieces::Cuts(text, 2, utterance.plan, reader.get());
        std::printf("threshold_bytes_%zu %zu\n", characters, text.size());
        for (int run = 0; run < runs; ++run) {
            std::printf("threshold_single_%zu %.2f\n", characters, render(text, {}));
            std::printf("threshold_parted_%zu %.2f\n", characters, render(text, cuts));
            std::fflush(stdout);
        }
    }
    std::remove(target.c_str());
    return 0;
}
