#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// One playback stream to the PulseAudio server (16-bit mono), over a threaded main loop of its
// own. Its buffer is kept short (20 ms) so that what is written is heard at once and a stop is
// heard at once. Write and Drain wait for the server, and Interrupt(), from any thread, ends such
// a wait at once: a sleeping sink may leave a write waiting for up to two seconds.
// Everything but Interrupt() belongs to one thread at a time.
class PulseAudioOutput {
public:
    enum class Result { Done, Interrupted, Failed };

    // Null when no server answers (without a daemon this fails in about a millisecond).
    static std::unique_ptr<PulseAudioOutput> Open(int sampleRate);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Failed when the connection is gone.
    Result Write(std::span<const std::int16_t> samples);
    // Waits until everything written has been played.
    Result Drain();
    // Drops what has been written but not yet played.
    void Flush();

    // Ends the current or next wait in Write or Drain, until ClearInterrupt().
    void Interrupt();
    void ClearInterrupt() { interrupted_ = false; }

private:
    PulseAudioOutput();
    bool Connect(int sampleRate);
    bool StreamGood() const;

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamEvent(pa_stream* stream, void* self);
    static void OnStreamRequest(pa_stream* stream, std::size_t bytes, void* self);
    static void OnOperationDone(pa_stream* stream, int success, void* self);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    std::atomic<bool> interrupted_ { false };
};
