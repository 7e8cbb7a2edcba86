#include "platform/speech/PlaybackSink.h"

#include "platform/speech/PulseAudioOutput.h"

PlaybackSink::PlaybackSink(PulseAudioOutput& output, const std::atomic<bool>& interrupt)
    : output_(output)
    , interrupt_(interrupt)
{
}

bool PlaybackSink::Consume(
    std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark> words)
{
    if (interrupt_.load())
        return false;
    switch (output_.Write(samples)) {
    case PulseAudioOutput::Result::Done:
        break;
    case PulseAudioOutput::Result::Cancelled:
        return false;
    case PulseAudioOutput::Result::Failed:
        outputLost_ = true;
        return false;
    }
    // Only words of a buffer that has been written in full: when a later buffer is cut short,
    // speech resumes at a word that has begun, repeating its start rather than dropping its end.
    if (!words.empty())
        resumeChar_ = words.back().charIndex;
    return true;
}
