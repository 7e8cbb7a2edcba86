#pragma once

#include "tests/support/SoundProcess.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A private PulseAudio daemon for tests: its own runtime and home folder (mode 700) in a temporary
// folder, the native protocol on a socket there, and one null sink (22050 Hz mono, the engine's
// format, so that nothing is resampled) as its default sink. The daemon is killed and the folder
// removed when the object goes.
//
// An idle null sink sleeps in blocks of about 2 s, so sound that starts on an idle sink reaches
// its monitor 0.7 to 2 s late: wait for sound with a deadline, never for a fixed time, or keep the
// sink awake with KeepSinkAwake().
class PulseSandbox {
public:
    static constexpr const char* kSinkName = "tts_test_sink";
    static constexpr int kSampleRate = 22050;

    PulseSandbox();
    ~PulseSandbox();
    PulseSandbox(const PulseSandbox&) = delete;
    PulseSandbox& operator=(const PulseSandbox&) = delete;

    bool IsRunning() const { return running_; }
    // Why it does not run, for a test's failure message.
    const std::string& Error() const { return error_; }

    // The variables that point a client at this server (PULSE_SERVER, PULSE_COOKIE,
    // XDG_RUNTIME_DIR), for child processes such as the program under test.
    SoundProcess::Environment Environment() const;
    // Points this process's clients at the server until the sandbox goes, when the earlier
    // values come back. Call it before any thread that could read the environment has started.
    void UseInThisProcess();

    // Plays silence (zeros, which leave every other stream's samples as they are) with a low
    // latency until the sandbox goes, so that the sink never sleeps and sound reaches the monitor
    // within milliseconds. False when the player did not start.
    bool KeepSinkAwake();

    // Stops the daemon (SIGSTOP): it keeps its socket, accepts connections and answers nothing,
    // like a hung sound server; Resume() lets it go on.
    void Hang();
    void Resume();
    // Kills the daemon, as a crashing or restarting desktop sound server goes, and starts a new
    // one on the same socket. False when the new one does not run.
    bool Restart();

    std::string MonitorSource() const { return std::string(kSinkName) + ".monitor"; }
    const std::string& Folder() const { return folder_; }

private:
    SoundProcess::Environment DaemonEnvironment() const;
    pid_t DaemonPid() const;
    bool StartDaemon();
    void StopDaemon();
    void Stop();

    std::string folder_;
    bool running_ = false;
    std::string error_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
    std::unique_ptr<SoundProcess> silence_;
};
