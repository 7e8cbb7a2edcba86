#include "tests/support/CpuLoad.h"

#include <algorithm>
#include <atomic>

CpuLoad::CpuLoad()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
        spinners_.emplace_back([](std::stop_token stop) {
            // The counter is atomic so that the loop is not optimised away.
            std::atomic<unsigned long> spins { 0 };
            while (!stop.stop_requested())
                spins.fetch_add(1, std::memory_order_relaxed);
        });
    }
}
