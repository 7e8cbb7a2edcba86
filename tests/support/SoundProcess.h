#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A child process of the sound tools (pulseaudio, pactl, parec, soxi), started with this process's
// environment plus some variables of its own, its output discarded (or its standard output sent
// to a descriptor of ours). Killed and reaped when the object goes, if it still runs.
class SoundProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    SoundProcess(
        const std::vector<std::string>& arguments, const Environment& environment, int outputFd = -1);
    ~SoundProcess();
    SoundProcess(const SoundProcess&) = delete;
    SoundProcess& operator=(const SoundProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    void Signal(int signal);
    // The exit code (128 + signal when killed), or nothing when it is still running at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

    // Runs a command to its end; nothing when it cannot start or outlasts the timeout.
    static std::optional<int> Run(const std::vector<std::string>& arguments, const Environment& environment,
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs a command to its end and returns what it printed, or nothing when it failed.
    static std::optional<std::string> Output(const std::vector<std::string>& arguments,
        const Environment& environment = {}, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    bool Reap(int options);

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};
