/*
 * Runs parec on the sandbox's monitor source as a SoundProcess writing a WAV file, and polls that
 * file as it grows: Samples rereads it with ReadRecording, since the header size is not final yet,
 * and WaitUntil retries a condition every 20 ms until a deadline.
 */
#include "tests/support/SoundRecorder.h"

#include "tests/support/SoundFile.h"

#include <csignal>
#include <thread>

SoundRecorder::SoundRecorder(const PulseSandbox& sandbox, std::string path)
    : path_(std::move(path))
    , process_({ "parec", "-d", sandbox.MonitorSource(), "--rate=" + std::to_string(PulseSandbox::kSampleRate),
                   "--channels=1", "--format=s16le", "--latency-msec=20", "--file-format=wav", path_ },
          sandbox.Environment())
{
}

SoundRecorder::~SoundRecorder()
{
    Stop();
}

std::vector<std::int16_t> SoundRecorder::Samples() const
{
    const std::optional<SoundFile> file = SoundFile::ReadRecording(path_);
    return file ? file->Samples() : std::vector<std::int16_t> {};
}

bool SoundRecorder::WaitUntil(const Condition& condition, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition(Samples()))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SoundRecorder::WaitForMoreSamples(std::size_t count, std::chrono::milliseconds timeout) const
{
    // The target is fixed from the file's length now, so a count of 22050 waits for about one more
    // second at this rate.
    const std::size_t target = Samples().size() + count;
    return WaitUntil([target](std::span<const std::int16_t> samples) { return samples.size() >= target; }, timeout);
}

bool SoundRecorder::Stop()
{
    if (!process_.Running())
        return process_.Wait(std::chrono::milliseconds(0)) == 0;
    process_.Signal(SIGINT);
    return process_.Wait(std::chrono::seconds(10)) == 0;
}
