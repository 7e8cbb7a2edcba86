// Renders a text into a WAV file as the first synthesis of a process of its own, where
// libespeak-ng starts from its initial state: the library carries its pitch flutter and waveform
// phase from one call to the next, so only then are the samples the same from run to run.
//
//   render_part TEXT_FILE VOICE OUTPUT FROM TO
//       the segments that begin in [FROM, TO) of the text, said here one after another
//   render_part TEXT_FILE VOICE OUTPUT 0 LENGTH CUT...
//       the whole text cut at CUT..., its parts after the first said by the render helpers beside
//       this program; prints how many parts they said
//
// Exit code 0 when the file is written, 1 when the render failed, 2 for bad arguments.

#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/FileSink.h"
#include "platform/speech/VoicePlans.h"
#include "platform/speech/WavFileWriter.h"
#include "platform/speech/parts/PartedRender.h"
#include "platform/speech/parts/RenderHelper.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string voice = argv[2];
    const std::size_t from = std::stoul(argv[4]);
    const std::size_t to = std::stoul(argv[5]);
    std::vector<std::size_t> cuts;
    for (int i = 6; i < argc; ++i)
        cuts.push_back(std::stoul(argv[i]));

    const std::unique_ptr<EspeakSynthesizer> synthesizer = EspeakSynthesizer::Open();
    const std::optional<std::filesystem::path> lexicon = MandarinReader::FindLexicon();
    const std::unique_ptr<MandarinReader> reader = lexicon ? MandarinReader::Open(*lexicon) : nullptr;
    if (!synthesizer || !reader)
        return 2;
    Utterance utterance;
    const std::vector<VoicePlan> plans = PlanVoices(synthesizer->Voices());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].voice == voice)
            utterance.plan = plans[i];
    }
    if (utterance.plan.voice != voice)
        return 2;

    const std::unique_ptr<WavFileWriter> writer
        = WavFileWriter::Create(argv[3], static_cast<std::uint32_t>(synthesizer->SampleRate()));
    if (!writer)
        return 1;
    const std::atomic<bool> running { false };
    bool ok = false;
    if (cuts.empty()) {
        FileSink sink(*writer, running);
        ok = SayPart(*synthesizer, text, from, to, utterance, reader.get(), sink);
    } else {
        PartedRender render(*synthesizer, text, utterance, reader.get(), *lexicon);
        ok = render.Render(cuts, RenderHelper::Find(), *writer, running);
        std::printf("%zu\n", render.PartsByHelpers());
    }
    return ok && writer->Commit() ? 0 : 1;
}
