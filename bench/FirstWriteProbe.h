#pragma once

#include "bench/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

// Times the program's writes to the sound server from the inside, without a seam in the product:
// the benchmark that uses it is linked with --wrap=pa_stream_write, so every write of the speech
// output passes through here on its way to libpulse. It records the moment of the first write
// after Arm(), and of the first write that holds a sample louder than the threshold (the first
// sound, which the monitor figure follows into the sink's monitor).
class FirstWriteProbe {
public:
    // The one probe of the process: the wrapped C function can reach nothing else.
    static FirstWriteProbe& Instance();

    void Arm(std::int16_t threshold);
    void Record(const void* data, std::size_t bytes);

    std::optional<Clock::time_point> FirstWrite() const { return Read(firstWrite_); }
    std::optional<Clock::time_point> FirstSound() const { return Read(firstSound_); }
    // Where in its write the first loud sample lay: the samples before it play first.
    std::size_t SoundOffsetSamples() const { return soundOffset_; }
    // The samples written since Arm() before the write that holds the first loud sample: with a
    // deep stream buffer they are still queued ahead of it when it is written.
    std::size_t SamplesBeforeSoundWrite() const { return beforeSound_; }
    std::size_t SoundWriteSamples() const { return soundWrite_; }

private:
    FirstWriteProbe() = default;
    static std::optional<Clock::time_point> Read(const std::atomic<Clock::rep>& ticks);

    // Written on the speech output's thread, read on the benchmark's; 0 stands for "not yet".
    std::atomic<Clock::rep> firstWrite_ { 0 };
    std::atomic<Clock::rep> firstSound_ { 0 };
    std::atomic<std::int16_t> threshold_ { 0 };
    std::atomic<std::size_t> soundOffset_ { 0 };
    std::atomic<std::size_t> soundWrite_ { 0 };
    std::atomic<std::size_t> written_ { 0 };
    std::atomic<std::size_t> beforeSound_ { 0 };
};
