#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct pa_simple;

// One playback stream to the PulseAudio server: 16-bit mono PCM, kept short (20 ms) so that what
// is written is heard at once and a stop is heard at once. Used by one thread at a time.
class PulseAudioOutput {
public:
    // Null when no server answers (without a daemon this fails in about a millisecond).
    static std::unique_ptr<PulseAudioOutput> Open(int sampleRate);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Blocks while the stream's buffer is full. False when the connection is gone.
    bool Write(std::span<const std::int16_t> samples);
    // Waits until everything written has been played. False when the connection is gone.
    bool Drain();
    // Drops what has been written but not yet played.
    void Flush();

    // The size of writes that keeps a stop request waiting no longer than a few milliseconds.
    std::size_t SamplesPerWrite() const { return samplesPerWrite_; }

private:
    PulseAudioOutput(pa_simple* stream, std::size_t samplesPerWrite);

    pa_simple* stream_;
    std::size_t samplesPerWrite_;
};
