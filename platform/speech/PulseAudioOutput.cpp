#include "platform/speech/PulseAudioOutput.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace {
constexpr std::uint32_t kTargetLatencyMs = 20;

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
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::Open(int sampleRate)
{
    std::unique_ptr<PulseAudioOutput> output(new PulseAudioOutput());
    if (sampleRate <= 0 || !output->Connect(sampleRate))
        return nullptr;
    return output;
}

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput()
{
    if (!mainloop_)
        return;
    // With the loop's thread stopped, nothing else touches the objects.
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

bool PulseAudioOutput::Connect(int sampleRate)
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "TextToSpeech");
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, &PulseAudioOutput::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(mainloop_) < 0)
        return false;
    started_ = true;

    MainloopLock lock(mainloop_);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(mainloop_);
    }

    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const pa_sample_spec format { PA_SAMPLE_S16NE, rate, 1 };
    stream_ = pa_stream_new(context_, "Speech", &format, nullptr);
    if (!stream_)
        return false;
    pa_stream_set_state_callback(stream_, &PulseAudioOutput::OnStreamEvent, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutput::OnStreamRequest, this);
    // The server picks the rest; it adjusts the sink's latency to this target.
    const pa_buffer_attr attributes {
        static_cast<std::uint32_t>(-1), // maxlength
        kTargetLatencyMs * rate / 1000 * 2, // tlength
        static_cast<std::uint32_t>(-1), // prebuf
        static_cast<std::uint32_t>(-1), // minreq
        static_cast<std::uint32_t>(-1), // fragsize
    };
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(mainloop_);
    }
}

bool PulseAudioOutput::StreamGood() const
{
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

PulseAudioOutput::Result PulseAudioOutput::Write(std::span<const std::int16_t> samples)
{
    auto bytes = std::as_bytes(samples);
    MainloopLock lock(mainloop_);
    while (!bytes.empty()) {
        if (interrupted_)
            return Result::Interrupted;
        if (!StreamGood())
            return Result::Failed;
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1))
            return Result::Failed;
        if (writable == 0) {
            pa_threaded_mainloop_wait(mainloop_);
            continue;
        }
        // Whole samples only; the server copies the data.
        const std::size_t count = std::min(bytes.size(), writable & ~std::size_t { 1 });
        if (count == 0 || pa_stream_write(stream_, bytes.data(), count, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return Result::Failed;
        bytes = bytes.subspan(count);
    }
    return Result::Done;
}

PulseAudioOutput::Result PulseAudioOutput::Drain()
{
    MainloopLock lock(mainloop_);
    if (!StreamGood())
        return Result::Failed;
    pa_operation* operation = pa_stream_drain(stream_, &PulseAudioOutput::OnOperationDone, this);
    if (!operation)
        return Result::Failed;
    Result result = Result::Done;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        if (interrupted_) {
            pa_operation_cancel(operation);
            result = Result::Interrupted;
            break;
        }
        if (!StreamGood()) {
            result = Result::Failed;
            break;
        }
        pa_threaded_mainloop_wait(mainloop_);
    }
    pa_operation_unref(operation);
    return result;
}

void PulseAudioOutput::Flush()
{
    MainloopLock lock(mainloop_);
    if (!StreamGood())
        return;
    if (pa_operation* operation = pa_stream_flush(stream_, &PulseAudioOutput::OnOperationDone, this)) {
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && StreamGood())
            pa_threaded_mainloop_wait(mainloop_);
        pa_operation_unref(operation);
    }
}

void PulseAudioOutput::Interrupt()
{
    interrupted_ = true;
    MainloopLock lock(mainloop_);
    pa_threaded_mainloop_signal(mainloop_, 0);
}

void PulseAudioOutput::OnContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->mainloop_, 0);
}

void PulseAudioOutput::OnStreamEvent(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->mainloop_, 0);
}

void PulseAudioOutput::OnStreamRequest(pa_stream*, std::size_t, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->mainloop_, 0);
}

void PulseAudioOutput::OnOperationDone(pa_stream*, int, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->mainloop_, 0);
}
