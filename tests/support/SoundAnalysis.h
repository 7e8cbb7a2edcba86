#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Measures on 16-bit audio, for telling speech from silence in recordings and rendered files.
namespace sound {

// A sample louder than this is sound; the engine's silence is exact zeros, its speech peaks far
// above.
constexpr int kSilenceThreshold = 64;

int Peak(std::span<const std::int16_t> samples);
std::optional<std::size_t> FirstAbove(std::span<const std::int16_t> samples, int threshold);
std::optional<std::size_t> LastAbove(std::span<const std::int16_t> samples, int threshold);
// From the first to the last sample above the threshold, in samples; 0 for silence.
std::size_t SoundingLength(std::span<const std::int16_t> samples, int threshold = kSilenceThreshold);

// The stretches of sound separated by at least `minGap` samples of silence, as [begin, end).
struct Burst {
    std::size_t begin;
    std::size_t end;
    std::size_t Length() const { return end - begin; }
};
std::vector<Burst> Bursts(
    std::span<const std::int16_t> samples, std::size_t minGap, int threshold = kSilenceThreshold);

}
