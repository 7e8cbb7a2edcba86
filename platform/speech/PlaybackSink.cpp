#include "platform/speech/PlaybackSink.h"

#include "platform/speech/PulseAudioOutput.h"

#include <algorithm>

PlaybackSink::PlaybackSink(PulseAudioOutput& output, const std::atomic<bool>& stop, const std::atomic<bool>& yield)
    : output_(output)
    , stop_(stop)
    , yield_(yield)
{
}

bool PlaybackSink::Consume(std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark> words)
{
    while (!samples.empty()) {
        if (stop_.load() || yield_.load()) {
            interrupted_ = true;
            return false;
        }
        const std::size_t count = std::min(samples.size(), output_.SamplesPerWrite());
        if (!output_.Write(samples.first(count))) {
            outputLost_ = true;
            return false;
        }
        samples = samples.subspan(count);
    }
    // Only words of a buffer that has been written in full: when a later buffer is cut short,
    // speech resumes at a word that has begun, repeating its start rather than dropping its end.
    if (!words.empty())
        resumeChar_ = words.back().charIndex;
    return true;
}
