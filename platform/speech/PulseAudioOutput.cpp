/*
 * Drives one playback stream from a single caller thread, while the threaded main loop carries the
 * server traffic on its own thread. Every public call takes the loop's lock. Callbacks run on the
 * loop thread under that lock and only signal it. Await sleeps in pa_threaded_mainloop_wait until
 * a signal, the deadline timer or Wake() lets it recheck its condition. Connect must succeed
 * before Write, Drain or Pause act. writing_ decides which underflows count as underruns.
 */
#include "platform/speech/PulseAudioOutput.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace {
// Playback starts once this much is buffered, and the stream keeps this much in reserve.
constexpr std::uint32_t kStartMilliseconds = 20;
constexpr std::uint32_t kReserveMilliseconds = 300;

// Bytes of 16-bit mono audio for a duration: 300 ms at 22050 Hz is 6615 samples, 13230 bytes, and
// 20 ms is 882 bytes.
std::uint32_t BytesFor(std::uint32_t milliseconds, int sampleRate)
{
    return milliseconds * static_cast<std::uint32_t>(sampleRate) / 1000 * sizeof(std::int16_t);
}

// Holds the main loop's lock for a scope.
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop)
        : mainloop_(mainloop)
    {
        pa_threaded_mainloop_lock(mainloop_);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop_); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* mainloop_;
};

// A timer on the main loop that wakes the waiting thread once, at a deadline.
class DeadlineEvent {
public:
    DeadlineEvent(pa_threaded_mainloop* mainloop, pa_context* context, pa_usec_t deadline)
        : api_(pa_threaded_mainloop_get_api(mainloop))
        , event_(pa_context_rttime_new(context, deadline, &DeadlineEvent::OnDeadline, mainloop))
    {
    }
    ~DeadlineEvent()
    {
        if (event_)
            api_->time_free(event_);
    }
    DeadlineEvent(const DeadlineEvent&) = delete;
    DeadlineEvent& operator=(const DeadlineEvent&) = delete;

private:
    static void OnDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* mainloop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0);
    }

    pa_mainloop_api* api_;
    pa_time_event* event_;
};

void Signal(pa_threaded_mainloop* mainloop)
{
    pa_threaded_mainloop_signal(mainloop, 0);
}
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::Create(int sampleRate, const std::atomic<bool>& cancel)
{
    // The object exists before the checks, so when the rate is not positive or the loop cannot be
    // made, the unique_ptr's destructor frees whatever was made.
    std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput(sampleRate, cancel));
    output->mainloop_ = pa_threaded_mainloop_new();
    if (sampleRate <= 0 || !output->mainloop_)
        return nullptr;
    return output;
}

PulseAudioOutput::PulseAudioOutput(int sampleRate, const std::atomic<bool>& cancel)
    : sampleRate_(sampleRate)
    , cancel_(cancel)
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    if (!mainloop_)
        return;
    // With the loop's thread stopped, nothing else touches the objects. Disconnecting only sends
    // (or, to a hung server, queues) a request and closes the socket: the server then drops the
    // stream and what it still buffers, so the sound ends at once, and nothing here waits for it.
    if (started_)
        pa_threaded_mainloop_stop(mainloop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(mainloop_);
}

// Waits, with the loop locked, until `ready` holds, the cancel flag is set, the connection fails,
// or the server has kept us waiting for kServerPatience.
template <class Ready> PulseAudioOutput::Result PulseAudioOutput::Await(Ready ready)
{
    // The deadline is taken afresh on each call, so a long Write gets kServerPatience for each
    // wait for room, not for the whole buffer.
    const pa_usec_t deadline = pa_rtclock_now()
        + static_cast<pa_usec_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(kServerPatience).count());
    const DeadlineEvent wakeAtDeadline(mainloop_, context_, deadline);
    for (;;) {
        // Cancel wins over a condition that already holds, and a condition that holds counts as
        // Done even when the deadline has passed or a state has gone bad.
        if (cancel_.load())
            return Result::Cancelled;
        if (ready())
            return Result::Done;
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))
            || (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) || pa_rtclock_now() >= deadline)
            return Result::Failed;
        pa_threaded_mainloop_wait(mainloop_);
    }
}

PulseAudioOutput::Result PulseAudioOutput::Connect()
{
    MainloopLock lock(mainloop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "TextToSpeech");
    if (!context_)
        return Result::Failed;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { OnStateOrRequest(self); }, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Result::Failed;
    // The loop thread starts with the lock held, so no callback can run before this thread
    // releases the lock by waiting in Await.
    if (pa_threaded_mainloop_start(mainloop_) < 0)
        return Result::Failed;
    started_ = true;
    if (const Result connected = Await([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
        connected != Result::Done)
        return connected;

    const auto rate = static_cast<std::uint32_t>(sampleRate_);
    const pa_sample_spec format { .format = PA_SAMPLE_S16NE, .rate = rate, .channels = 1 };
    stream_ = pa_stream_new(context_, "Speech", &format, nullptr);
    if (!stream_)
        return Result::Failed;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { OnStateOrRequest(self); }, this);
    pa_stream_set_write_callback(
        stream_, [](pa_stream*, std::size_t, void* self) { OnStateOrRequest(self); }, this);
    pa_stream_set_underflow_callback(stream_, &PulseAudioOutput::OnUnderflow, this);
    // tlength is the whole latency the server aims for, its own buffers included.
    const pa_buffer_attr attributes {
        .maxlength = static_cast<std::uint32_t>(-1),
        .tlength = BytesFor(kReserveMilliseconds, sampleRate_),
        .prebuf = BytesFor(kStartMilliseconds, sampleRate_),
        .minreq = static_cast<std::uint32_t>(-1),
        .fragsize = static_cast<std::uint32_t>(-1),
    };
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        return Result::Failed;
    return Await([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; });
}

bool PulseAudioOutput::Connected() const
{
    // Write, Drain and Pause act only while this holds, so they fail or do nothing rather than use
    // a stream that never opened or has failed.
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

PulseAudioOutput::Result PulseAudioOutput::Write(std::span<const std::int16_t> samples)
{
    auto bytes = std::as_bytes(samples);
    MainloopLock lock(mainloop_);
    if (!Connected())
        return Result::Failed;
    // From here an underflow counts as an underrun, until Drain, EndOfAudio or Pause clear the
    // flag.
    writing_ = true;
    while (!bytes.empty()) {
        std::size_t writable = 0;
        // writable is read inside the condition, so the loop uses the value that ended the wait.
        const Result room = Await([&] {
            writable = pa_stream_writable_size(stream_);
            return writable != 0;
        });
        if (room != Result::Done)
            return room;
        if (writable == static_cast<std::size_t>(-1))
            return Result::Failed;
        // Whole samples only; the server copies the data.
        const std::size_t count = std::min(bytes.size(), writable & ~std::size_t { 1 });
        // Only an even count of bytes is written. With room for 1001 bytes and 3000 left, 1000 are
        // written. Room for a single byte gives a count of 0, which is taken as a failure.
        if (count == 0 || pa_stream_write(stream_, bytes.data(), count, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return Result::Failed;
        bytes = bytes.subspan(count);
    }
    return Result::Done;
}

PulseAudioOutput::Result PulseAudioOutput::Drain()
{
    MainloopLock lock(mainloop_);
    if (!Connected())
        return Result::Failed;
    writing_ = false;
    pa_operation* operation = pa_stream_drain(
        stream_, [](pa_stream*, int, void* self) { OnStateOrRequest(self); }, this);
    if (!operation)
        return Result::Failed;
    const Result drained
        = Await([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // After a cancel or failure the operation is cancelled, so its callback cannot fire for this
    // object later. The reference is released either way.
    if (drained != Result::Done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return drained;
}

void PulseAudioOutput::EndOfAudio()
{
    MainloopLock lock(mainloop_);
    writing_ = false;
}

void PulseAudioOutput::Pause(bool paused)
{
    MainloopLock lock(mainloop_);
    if (!Connected() || paused == paused_)
        return;
    paused_ = paused;
    writing_ = false;
    // Nothing waits for the answer: a hung server must not hold the worker here.
    if (pa_operation* operation = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseAudioOutput::Wake()
{
    // The waiting thread holds the lock until it sleeps, so taking it here keeps the signal from
    // falling between Await's checks and its wait. Await then sees the cancel flag, which the
    // caller sets before this call.
    MainloopLock lock(mainloop_);
    Signal(mainloop_);
}

void PulseAudioOutput::OnStateOrRequest(void* self)
{
    Signal(static_cast<PulseAudioOutput*>(self)->mainloop_);
}

void PulseAudioOutput::OnUnderflow(pa_stream*, void* self)
{
    auto* output = static_cast<PulseAudioOutput*>(self);
    // Runs on the loop thread under the lock that every setter of writing_ takes. The count is
    // atomic because Underruns() reads it without the lock.
    if (output->writing_)
        ++output->underruns_;
}
