#include "platform/speech/parts/RenderHelper.h"

#include "platform/files/ProgramFile.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
constexpr int kStopPollMilliseconds = 20;

// posix_spawn's settings, released whatever happens.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};
}

std::optional<std::filesystem::path> RenderHelper::Find()
{
    return FindProgramFile("texttospeech-render", "libexec/texttospeech");
}

std::unique_ptr<RenderHelper> RenderHelper::Start(
    const std::filesystem::path& executable, const RenderRequest& request, int text, FileDescriptor output)
{
    std::vector<std::string> arguments = request.Arguments();
    arguments.insert(arguments.begin(), executable.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The text on standard input and the samples on standard output; standard error is shared.
    // Every other descriptor of this process is close-on-exec. The helper starts with no signal
    // blocked or caught, whatever this process does with them.
    SpawnSettings settings;
    posix_spawn_file_actions_adddup2(&settings.actions, text, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions, output.Get(), STDOUT_FILENO);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&settings.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&settings.attributes, &signals);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &settings.actions, &settings.attributes, argv.data(), environ) != 0)
        return nullptr;
    // Through syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
    FileDescriptor exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    std::unique_ptr<RenderHelper> helper(new RenderHelper(pid, std::move(exited), std::move(output)));
    if (!helper->exited_.IsOpen())
        return nullptr; // the destructor kills and reaps it
    return helper;
}

RenderHelper::RenderHelper(pid_t pid, FileDescriptor exited, FileDescriptor output)
    : pid_(pid)
    , exited_(std::move(exited))
    , output_(std::move(output))
{
}

RenderHelper::~RenderHelper()
{
    if (reaped_)
        return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
}

RenderHelper::Outcome RenderHelper::Wait(const std::atomic<bool>& stop)
{
    pollfd exit { exited_.Get(), POLLIN, 0 };
    while (!reaped_) {
        if (stop)
            return Outcome::Stopped;
        const int ready = ::poll(&exit, 1, kStopPollMilliseconds);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        // Ended, or the pidfd cannot be watched: then waitpid waits for the end itself.
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, 0);
        if (ended < 0 && errno == EINTR)
            continue;
        reaped_ = true;
        if (ended != pid_ || !WIFEXITED(status))
            return Outcome::Failed;
        switch (WEXITSTATUS(status)) {
        case 0:
            return Outcome::Rendered;
        case RenderRequest::kOutputFailed:
            return Outcome::OutputFailed;
        default:
            return Outcome::Failed;
        }
    }
    return Outcome::Failed;
}
