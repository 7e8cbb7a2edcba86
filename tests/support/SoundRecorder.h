#pragma once

#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundProcess.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Records a sandbox's sink monitor into a WAV file with parec (22050 Hz mono, 16 bit, with
// little buffering so that sound shows up in the file soon after it is played). Stopped with
// SIGINT, which lets parec complete the file, when Stop() is called or the object goes.
class SoundRecorder {
public:
    using Condition = std::function<bool(std::span<const std::int16_t> samples)>;

    SoundRecorder(const PulseSandbox& sandbox, std::string path);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    bool IsRecording() { return process_.Running(); }
    const std::string& Path() const { return path_; }

    // The samples in the file so far.
    std::vector<std::int16_t> Samples() const;
    // Polls the recording until the condition holds of it; false when the deadline passes first.
    bool WaitUntil(const Condition& condition, std::chrono::milliseconds timeout) const;
    // Waits until `count` more samples than now have been recorded.
    bool WaitForMoreSamples(std::size_t count, std::chrono::milliseconds timeout) const;
    // Ends the recording; true when parec completed the file.
    bool Stop();

private:
    std::string path_;
    SoundProcess process_;
};
