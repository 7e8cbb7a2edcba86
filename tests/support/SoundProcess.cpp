/*
 * Starts a child with posix_spawnp, giving it the parent's environment merged with the caller's
 * variables, standard input from /dev/null, and standard output and error to /dev/null unless an
 * output descriptor is given. A pid above 0 means the spawn succeeded; Running reaps without
 * blocking and caches the exit code in exitCode_, which Wait then returns. Run and Output wrap one
 * process from start to exit.
 */
#include "tests/support/SoundProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

SoundProcess::SoundProcess(const std::vector<std::string>& arguments, const Environment& environment, int outputFd)
{
    std::map<std::string, std::string> variables;
    // Entries without '=' are skipped; the map orders names and lets a caller's value replace an
    // inherited one of the same name.
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals)
            variables[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
        envStrings.push_back(name + '=' + value);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : envStrings)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Output's pipe ends are O_CLOEXEC, so the child keeps only the duplicate on descriptor 1, and
    // the reader sees end of file once the child and its descendants close it.
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

SoundProcess::~SoundProcess()
{
    if (Running()) {
        ::kill(pid_, SIGKILL);
        Reap(0);
    }
}

bool SoundProcess::Reap(int options)
{
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, options);
    if (done != pid_)
        return false;
    // A killed child reports 128 plus the signal, so SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool SoundProcess::Running()
{
    // Once exitCode_ is set the child has been reaped, and waitpid is not called for it again.
    return Started() && !exitCode_ && !Reap(WNOHANG);
}

void SoundProcess::Signal(int signal)
{
    if (Running())
        ::kill(pid_, signal);
}

std::optional<int> SoundProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exitCode_;
}

std::optional<int> SoundProcess::Run(
    const std::vector<std::string>& arguments, const Environment& environment, std::chrono::milliseconds timeout)
{
    SoundProcess process(arguments, environment);
    if (!process.Started())
        return std::nullopt;
    return process.Wait(timeout);
}

std::optional<std::string> SoundProcess::Output(
    const std::vector<std::string>& arguments, const Environment& environment, std::chrono::milliseconds timeout)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    SoundProcess process(arguments, environment, pipeFds[1]);
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        // Reading to end of file before waiting keeps a child with much output from blocking on a
        // full pipe; EINTR retries the read.
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0)
            output.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    if (!process.Started() || process.Wait(timeout) != 0)
        return std::nullopt;
    return output;
}
