#pragma once

#include "platform/files/FileDescriptor.h"
#include "platform/speech/parts/RenderRequest.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/types.h>

// One render helper process (texttospeech-render), started with posix_spawn: a new program, not a
// copy of the windowed one. It dies with the thread that started it (PR_SET_PDEATHSIG), so that
// neither the program's end nor a crash leaves it running; dropping the object kills it at once
// and reaps it.
class RenderHelper {
public:
    enum class Outcome {
        Rendered, // the output file holds the part
        OutputFailed, // the disk refused the samples
        Failed, // crashed, killed, or refused its request
        Stopped, // `stop` was set while waiting
    };

    // The installed helper: beside the running program (the build folder, an unpacked folder), or
    // in ../libexec/texttospeech from it (an installation). nullopt when there is none.
    static std::optional<std::filesystem::path> Find();

    // Starts the helper on `text`, a file that holds the whole text, to write into `output`.
    // Null when the process cannot be started.
    static std::unique_ptr<RenderHelper> Start(const std::filesystem::path& executable,
        const RenderRequest& request, int text, FileDescriptor output);
    ~RenderHelper();
    RenderHelper(const RenderHelper&) = delete;
    RenderHelper& operator=(const RenderHelper&) = delete;

    // Waits for the helper to end, or for `stop`, which is looked at every few milliseconds.
    Outcome Wait(const std::atomic<bool>& stop);

    int Output() const { return output_.Get(); }

private:
    RenderHelper(pid_t pid, FileDescriptor exited, FileDescriptor output);

    pid_t pid_;
    FileDescriptor exited_; // a pidfd: readable once the process has ended
    FileDescriptor output_;
    bool reaped_ = false;
};
