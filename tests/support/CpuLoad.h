#pragma once

#include <thread>
#include <vector>

// Keeps every core busy while it lives, as other programs on a shared machine do: one spinning
// thread per core, at the same priority as the code under test.
class CpuLoad {
public:
    CpuLoad();
    ~CpuLoad() = default; // the threads stop and are joined as they go

private:
    std::vector<std::jthread> spinners_;
};
