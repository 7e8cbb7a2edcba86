// texttospeech-render: says one part of a text for the program's "生成文件", beside the other
// parts said at the same time, so that a long text is rendered on every core (see PartedRender;
// RenderRequest tells the command line). Not meant to be run by hand.

#include "platform/mandarin/MandarinReader.h"
#include "platform/mandarin/MappedFile.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SampleWriter.h"
#include "platform/speech/Utterance.h"
#include "platform/speech/parts/RenderRequest.h"

#include <csignal>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
class OutputSink final : public EspeakSynthesizer::Sink {
public:
    explicit OutputSink(SampleWriter& writer)
        : writer_(writer)
    {
    }

    bool Consume(std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark>) override
    {
        return writer_.Append(samples);
    }

private:
    SampleWriter& writer_;
};
}

int main(int argc, char** argv)
{
    const std::optional<RenderRequest> request = RenderRequest::Parse(argc, argv);
    if (!request)
        return RenderRequest::kFailed;
    // Dies with the parent; a parent that is already gone waits for nothing.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != request->parent)
        return RenderRequest::kFailed;

    const std::unique_ptr<MappedFile> textFile = MappedFile::Open("/proc/self/fd/0");
    if (!textFile)
        return RenderRequest::kFailed;
    const std::string_view text(
        reinterpret_cast<const char*>(textFile->Bytes().data()), textFile->Bytes().size());
    if (request->to > text.size())
        return RenderRequest::kFailed;

    const std::unique_ptr<EspeakSynthesizer> synthesizer = EspeakSynthesizer::Open();
    if (!synthesizer || synthesizer->SampleRate() != request->sampleRate)
        return RenderRequest::kFailed;
    // The part must be read as the parent reads the rest: with its lexicon, or without one.
    std::unique_ptr<MandarinReader> reader;
    if (!request->lexicon.empty() && !(reader = MandarinReader::Open(request->lexicon)))
        return RenderRequest::kFailed;

    SampleWriter writer(STDOUT_FILENO);
    OutputSink sink(writer);
    if (!SayPart(*synthesizer, text, request->from, request->to, request->utterance, reader.get(), sink)
        || !writer.Flush())
        return RenderRequest::kOutputFailed;
    return 0;
}
