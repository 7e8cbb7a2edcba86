#pragma once

#include <chrono>

// The one clock of the benchmarks: monotonic, and the same in every thread, so that times taken
// by the program's threads and by the benchmark's compare directly.
using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}
