/*
 * Runs a private pulseaudio daemon whose runtime and home folder is a fresh mkdtemp folder, so its
 * socket, pid file and cookie all live there. The constructor creates the folder and calls
 * StartDaemon, which launches the daemon detached with a null sink and makes that sink the default
 * through pactl. Hang, Resume, Restart and Stop find the daemon through the pid file it writes in
 * that folder. The destructor stops the silence player, puts back the environment that
 * UseInThisProcess saved, then ends the daemon and removes the folder.
 */
#include "tests/support/PulseSandbox.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {
// True when /proc has no stat for the pid, or when the state field, two characters after the last
// ')', is Z; for "123 (pulseaudio) Z ..." close + 2 lands on 'Z'. Searching from the end skips any
// ')' inside the parenthesised name.
bool ProcessGone(pid_t pid)
{
    // The daemon is not our child; once it has ended it may linger as a zombie of whoever
    // adopted it, which kill() would still find.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}
}

PulseSandbox::PulseSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tts-pulse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary folder";
        return;
    }
    folder_ = pattern; // mkdtemp makes it mode 700, which the daemon demands of its runtime folder
    running_ = StartDaemon();
}

bool PulseSandbox::StartDaemon()
{
    // -D detaches, so Run returns once the starter exits; -n skips the default script, so only the
    // two --load modules exist; --exit-idle-time=-1 keeps it alive with no clients.
    const std::optional<int> started
        = SoundProcess::Run({ "pulseaudio", "-D", "-n", "--exit-idle-time=-1", "--disallow-exit",
                                "--load=module-native-protocol-unix",
                                std::string("--load=module-null-sink sink_name=") + kSinkName
                                    + " rate=" + std::to_string(kSampleRate) + " channels=1" },
            DaemonEnvironment());
    if (started != 0) {
        error_ = "pulseaudio -D did not start (is pulseaudio installed?)";
        return false;
    }
    if (SoundProcess::Run({ "pactl", "set-default-sink", kSinkName }, Environment()) != 0) {
        error_ = "pactl set-default-sink failed";
        return false;
    }
    return true;
}

PulseSandbox::~PulseSandbox()
{
    silence_.reset();
    // Restored in reverse, so a name saved twice by repeated UseInThisProcess calls ends with its
    // first, pre-sandbox value.
    for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    Stop();
}

pid_t PulseSandbox::DaemonPid() const
{
    pid_t pid = 0;
    // 0 when the pid file is missing or unreadable, which every caller here takes as no daemon.
    std::ifstream(folder_ + "/pulse/pid") >> pid;
    return pid;
}

void PulseSandbox::Hang()
{
    if (const pid_t pid = DaemonPid(); pid > 0)
        ::kill(pid, SIGSTOP);
}

void PulseSandbox::Resume()
{
    if (const pid_t pid = DaemonPid(); pid > 0)
        ::kill(pid, SIGCONT);
}

bool PulseSandbox::Restart()
{
    silence_.reset();
    StopDaemon();
    running_ = StartDaemon();
    return running_;
}

void PulseSandbox::StopDaemon()
{
    const pid_t pid = DaemonPid();
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ProcessGone(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::error_code ignored;
    // Keeps DaemonPid from giving the dead pid until the new daemon writes its own.
    std::filesystem::remove(folder_ + "/pulse/pid", ignored);
}

void PulseSandbox::Stop()
{
    if (folder_.empty())
        return;
    const pid_t pid = DaemonPid();
    if (pid > 0)
        ::kill(pid, SIGCONT); // a hung daemon would not hear the request to end
    // Asks the daemon to end; SIGKILL follows only if it is still there after 5 s.
    SoundProcess::Run({ "pulseaudio", "-k" }, DaemonEnvironment());
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ProcessGone(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ProcessGone(pid))
            ::kill(pid, SIGKILL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool PulseSandbox::KeepSinkAwake()
{
    if (!running_)
        return false;
    // Started once and kept; later calls only report whether that player still runs.
    if (!silence_) {
        silence_ = std::make_unique<SoundProcess>(
            std::vector<std::string> { "pacat", "--playback", "--raw", "--format=s16le",
                "--rate=" + std::to_string(kSampleRate), "--channels=1", "--latency-msec=10", "/dev/zero" },
            Environment());
    }
    return silence_->Running();
}

SoundProcess::Environment PulseSandbox::DaemonEnvironment() const
{
    // HOME too, so that the daemon's cookie and state stay in the sandbox.
    return { { "XDG_RUNTIME_DIR", folder_ }, { "HOME", folder_ } };
}

SoundProcess::Environment PulseSandbox::Environment() const
{
    return {
        { "PULSE_SERVER", "unix:" + folder_ + "/pulse/native" },
        { "PULSE_COOKIE", folder_ + "/.config/pulse/cookie" },
        { "XDG_RUNTIME_DIR", folder_ },
    };
}

void PulseSandbox::UseInThisProcess()
{
    for (const auto& [name, value] : Environment()) {
        const char* earlier = std::getenv(name.c_str());
        savedEnvironment_.emplace_back(name, earlier ? std::optional<std::string>(earlier) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}
