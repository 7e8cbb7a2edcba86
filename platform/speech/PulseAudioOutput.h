#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// One playback stream to the PulseAudio server (16-bit mono), over a threaded main loop of its
// own.
//
// Buffering: playback starts once a few tens of milliseconds are written, so speech is heard at
// once, and the stream then keeps a few hundred milliseconds in reserve, so a busy machine never
// lets it run dry (synthesis runs hundreds of times faster than speech).
//
// Every wait on the server is bounded: a server that does not answer, or stops taking audio, is
// taken as lost after a few seconds. A wait also ends as soon as the cancel flag given at Create
// is set and Wake() is called, from any thread. Everything but Wake() belongs to one thread.
class PulseAudioOutput {
public:
    enum class Result { Done, Cancelled, Failed };

    // Null only when the main loop cannot be made; connecting is Connect's work.
    static std::unique_ptr<PulseAudioOutput> Create(int sampleRate, const std::atomic<bool>& cancel);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Connects and opens the stream. Failed when no server answers in time (without a daemon
    // this fails in about a millisecond).
    Result Connect();
    // Failed when the connection is gone or the server takes nothing for too long.
    Result Write(std::span<const std::int16_t> samples);
    // Waits until everything written has been played.
    Result Drain();
    // No more audio follows for now: the stream running dry from here on is no underrun.
    void EndOfAudio();
    // Holds or resumes playback, keeping what is buffered.
    void Pause(bool paused);

    // Ends the current or next wait while the cancel flag is set.
    void Wake();

    // How often the stream ran dry while audio was being written to it.
    std::uint64_t Underruns() const { return underruns_.load(); }

    // A server that answers none of our requests for this long is taken as gone. An idle null
    // sink may hold the first request back for two seconds.
    static constexpr std::chrono::milliseconds kServerPatience { 5000 };

private:
    PulseAudioOutput(int sampleRate, const std::atomic<bool>& cancel);
    bool Connected() const;
    template <class Ready> Result Await(Ready ready);

    static void OnStateOrRequest(void* self);
    static void OnUnderflow(pa_stream* stream, void* self);

    int sampleRate_;
    const std::atomic<bool>& cancel_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    bool paused_ = false;
    bool writing_ = false; // an underflow counts only while audio is being written, not after it
    std::atomic<std::uint64_t> underruns_ { 0 };
};
