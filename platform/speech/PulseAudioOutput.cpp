#include "platform/speech/PulseAudioOutput.h"

#include <pulse/simple.h>

namespace {
constexpr std::uint32_t kTargetLatencyMs = 20;
constexpr std::uint32_t kWriteMs = 5;
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::Open(int sampleRate)
{
    if (sampleRate <= 0)
        return nullptr;
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const pa_sample_spec spec { PA_SAMPLE_S16NE, rate, 1 };
    const std::uint32_t bytesPerMs = rate * 2 / 1000;
    // Everything else is left to the server; pa_simple asks it to adjust the sink's latency
    // to this target.
    const pa_buffer_attr attributes {
        static_cast<std::uint32_t>(-1), // maxlength
        kTargetLatencyMs * bytesPerMs, // tlength
        static_cast<std::uint32_t>(-1), // prebuf
        static_cast<std::uint32_t>(-1), // minreq
        static_cast<std::uint32_t>(-1), // fragsize
    };
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "TextToSpeech", PA_STREAM_PLAYBACK, nullptr, "Speech", &spec,
        nullptr, &attributes, &error);
    if (!stream)
        return nullptr;
    return std::unique_ptr<PulseAudioOutput>(new PulseAudioOutput(stream, kWriteMs * rate / 1000));
}

PulseAudioOutput::PulseAudioOutput(pa_simple* stream, std::size_t samplesPerWrite)
    : stream_(stream)
    , samplesPerWrite_(samplesPerWrite)
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    pa_simple_free(stream_);
}

bool PulseAudioOutput::Write(std::span<const std::int16_t> samples)
{
    if (samples.empty())
        return true;
    int error = 0;
    return pa_simple_write(stream_, samples.data(), samples.size_bytes(), &error) == 0;
}

bool PulseAudioOutput::Drain()
{
    int error = 0;
    return pa_simple_drain(stream_, &error) == 0;
}

void PulseAudioOutput::Flush()
{
    int error = 0;
    pa_simple_flush(stream_, &error);
}
