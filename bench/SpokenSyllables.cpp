// Syllable accuracy as the library says it: each sentence of the reading corpus is synthesised,
// and the Mandarin syllables of the library's phoneme trace are compared with those it gives for
// the gold pinyin (edit distance over the syllables, per gold syllable). Once for espeak-ng alone
// (the pinyin voice reading the sentence as written, as the engine did before the reader), once
// for the reader's pinyin runs. Latin words have no gold syllables, so English phonemes are left
// out. Usage: spoken_syllables LEXICON CORPUS
// Prints "spoken_accuracy <reading> <split>/<category> <accuracy>" lines.
#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "tests/mandarin/CorpusScoring.h"

#include <espeak-ng/speak_lib.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr const char* kPinyinVoice = "sit/cmn-Latn-pinyin";

class DiscardSink final : public EspeakSynthesizer::Sink {
public:
    bool Consume(std::span<const std::int16_t>, std::span<const EspeakSynthesizer::WordMark>) override
    {
        return true;
    }
};

// The Mandarin syllables of a phoneme trace: each ends in its tone digits; stress and pause marks
// are dropped, and stretches the library speaks with English rules, "(en)" to "(cmn)", are left out.
std::vector<std::string> Syllables(const std::string& trace)
{
    std::vector<std::string> syllables;
    std::string current;
    bool english = false;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i] == '(') {
            const std::size_t close = trace.find(')', i);
            if (close == std::string::npos)
                break;
            english = trace.compare(i, close - i + 1, "(cmn)") != 0;
            i = close;
            continue;
        }
        const char c = trace[i];
        if (english || c == '\'' || c == ',' || c == '_' || c == '|' || c == '!'
            || std::isspace(static_cast<unsigned char>(c)))
            continue;
        current.push_back(c);
        const bool toneEnds = std::isdigit(static_cast<unsigned char>(c))
            && (i + 1 == trace.size() || !std::isdigit(static_cast<unsigned char>(trace[i + 1])));
        if (toneEnds)
            syllables.push_back(std::exchange(current, {}));
    }
    return syllables;
}

std::vector<std::string> Spoken(EspeakSynthesizer& synthesizer, const std::string& text)
{
    std::FILE* trace = std::tmpfile();
    espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, trace);
    DiscardSink sink;
    synthesizer.Synthesize(text.c_str(), { kPinyinVoice, 175, 100 }, true, sink);
    espeak_SetPhonemeTrace(0, nullptr);
    std::fflush(trace);
    std::rewind(trace);
    std::string written;
    for (int c = std::fgetc(trace); c != EOF; c = std::fgetc(trace))
        written.push_back(static_cast<char>(c));
    std::fclose(trace);
    return Syllables(written);
}

std::string Joined(const std::vector<std::string>& syllables)
{
    std::string text;
    for (const std::string& syllable : syllables)
        text += syllable + " ";
    return text;
}
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LEXICON CORPUS\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<MandarinReader> reader = MandarinReader::Open(argv[1]);
    const std::unique_ptr<EspeakSynthesizer> synthesizer = EspeakSynthesizer::Open();
    if (!reader || !synthesizer) {
        std::fprintf(stderr, "no lexicon or no espeak-ng\n");
        return 1;
    }
    std::map<std::string, Score> alone, withReader;
    for (const CorpusLine& line : LoadCorpus(argv[2])) {
        const std::vector<std::string> gold = Spoken(*synthesizer, Joined(line.gold));
        std::string pinyin;
        for (const ReadingRun& run : reader->Read(line.text)) {
            if (run.language == RunLanguage::Chinese)
                pinyin += run.text + " ";
        }
        const std::size_t errorsAlone = SyllableErrors(gold, Spoken(*synthesizer, line.text));
        const std::size_t errorsWithReader = SyllableErrors(gold, Spoken(*synthesizer, pinyin));
        const std::string split = line.heldOut ? "held-out" : "tuned";
        for (const std::string& key : { split + "/all", split + "/" + line.category }) {
            alone[key].syllables += gold.size();
            alone[key].errors += errorsAlone;
            withReader[key].syllables += gold.size();
            withReader[key].errors += errorsWithReader;
        }
    }
    for (const auto& [key, score] : alone)
        std::printf("spoken_accuracy espeak-ng %s %.4f\n", key.c_str(), score.Accuracy());
    for (const auto& [key, score] : withReader)
        std::printf("spoken_accuracy reader %s %.4f\n", key.c_str(), score.Accuracy());
    return 0;
}
