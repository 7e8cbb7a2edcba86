/*
 * Scans 16-bit samples by absolute value against a threshold, where only values strictly above it
 * count as sound; SoundingLength and Bursts build on that one test.
 */
#include "tests/support/SoundAnalysis.h"

#include <algorithm>
#include <cstdlib>

namespace sound {

int Peak(std::span<const std::int16_t> samples)
{
    int peak = 0;
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

std::optional<std::size_t> FirstAbove(std::span<const std::int16_t> samples, int threshold)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > threshold)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> LastAbove(std::span<const std::int16_t> samples, int threshold)
{
    for (std::size_t i = samples.size(); i > 0; --i) {
        if (std::abs(int(samples[i - 1])) > threshold)
            return i - 1;
    }
    return std::nullopt;
}

std::size_t SoundingLength(std::span<const std::int16_t> samples, int threshold)
{
    const std::optional<std::size_t> first = FirstAbove(samples, threshold);
    const std::optional<std::size_t> last = LastAbove(samples, threshold);
    return first && last ? *last - *first + 1 : 0;
}

std::vector<Burst> Bursts(std::span<const std::int16_t> samples, std::size_t minGap, int threshold)
{
    std::vector<Burst> bursts;
    std::optional<std::size_t> lastSound;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) <= threshold)
            continue;
        // A new burst starts when the distance to the last loud sample exceeds minGap: with minGap
        // 3, loud samples at 0 and 4 (three silent between) split, at 0 and 3 they join.
        if (!lastSound || i - *lastSound > minGap)
            bursts.push_back({ i, i + 1 });
        bursts.back().end = i + 1;
        lastSound = i;
    }
    return bursts;
}

}
