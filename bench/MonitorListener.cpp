/*
 * Listens to a PulseAudio source on a threaded mainloop. It records when the first sample louder
 * than the threshold arrives and when the latest one did. Connect waits under the mainloop lock
 * for the context, then the record stream, to become ready; the state callbacks only wake that
 * wait. OnRead runs on the mainloop's thread and hands each fragment to Scan. Scan updates atomic
 * timestamps that FirstSound and WaitForQuiet read from other threads. The destructor stops the
 * loop before it releases the stream and the context.
 */
#include "bench/MonitorListener.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
constexpr std::uint32_t kFragmentMs = 2;

// The mainloop's thread runs callbacks holding this same lock. Waits in Connect hold it too, and
// every early return there releases it.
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

std::unique_ptr<MonitorListener> MonitorListener::Open(
    const std::string& source, int sampleRate, std::int16_t threshold)
{
    std::unique_ptr<MonitorListener> listener(new MonitorListener(threshold));
    // On a failed Connect the unique_ptr's destructor releases whatever was created so far.
    if (!listener->Connect(source, sampleRate))
        return nullptr;
    return listener;
}

MonitorListener::MonitorListener(std::int16_t threshold)
    : threshold_(threshold)
{
}

MonitorListener::~MonitorListener()
{
    // A null mainloop means Connect failed at its first step and nothing else exists.
    if (!mainloop_)
        return;
    // The thread is stopped first, so no callback runs while the stream and context are being
    // released.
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

bool MonitorListener::Connect(const std::string& source, int sampleRate)
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "MonitorListener");
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, &MonitorListener::OnState, this);
    // PA_CONTEXT_NOAUTOSPAWN connects only to a server that is already running; it does not start
    // one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(mainloop_) < 0)
        return false;
    started_ = true;

    MainloopLock lock(mainloop_);
    // pa_threaded_mainloop_wait releases the lock while waiting, and OnState wakes it on each
    // state change; a failed or terminated context ends with false.
    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
            return false;
        pa_threaded_mainloop_wait(mainloop_);
    }
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const pa_sample_spec format { PA_SAMPLE_S16NE, rate, 1 };
    stream_ = pa_stream_new(context_, "Monitor", &format, nullptr);
    if (!stream_)
        return false;
    pa_stream_set_state_callback(stream_, &MonitorListener::OnStreamState, this);
    pa_stream_set_read_callback(stream_, &MonitorListener::OnRead, this);
    // The fields set to -1 leave those sizes to the server. The last field asks for reads of about
    // 2 ms in bytes: at 22050 Hz, 2 × 22050 / 1000 = 44 samples, i.e. 88 bytes.
    const pa_buffer_attr attributes { static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
        static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), kFragmentMs * rate / 1000 * 2 };
    if (pa_stream_connect_record(stream_, source.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        return false;
    while (pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
            return false;
        pa_threaded_mainloop_wait(mainloop_);
    }
    return true;
}

std::optional<Clock::time_point> MonitorListener::FirstSound() const
{
    // 0 means no loud sample has arrived yet.
    const Clock::rep ticks = firstSound_;
    if (ticks == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
}

// Polls every 5 ms and returns true once no loud sample has arrived for `quiet`. It returns false
// if sound keeps coming until `timeout`. A lastSound_ of 0 places the last sound at the clock's
// epoch.
bool MonitorListener::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const Clock::time_point last { Clock::duration(lastSound_.load()) };
        if (Clock::now() - last >= quiet)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void MonitorListener::OnState(pa_context*, void* self)
{
    // Both state callbacks only wake the thread waiting in Connect.
    pa_threaded_mainloop_signal(static_cast<MonitorListener*>(self)->mainloop_, 0);
}

void MonitorListener::OnStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<MonitorListener*>(self)->mainloop_, 0);
}

void MonitorListener::OnRead(pa_stream* stream, std::size_t, void* self)
{
    auto* listener = static_cast<MonitorListener*>(self);
    // Drains everything readable. A peek error or an empty peek stops the loop; a hole, with null
    // data, is still dropped without a scan.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) // null for a hole in the recording
            listener->Scan(data, bytes);
        pa_stream_drop(stream);
    }
}

void MonitorListener::Scan(const void* data, std::size_t bytes)
{
    const auto* in = static_cast<const unsigned char*>(data);
    for (std::size_t at = 0; at + 1 < bytes; at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, in + at, sizeof sample);
        // The time is when the fragment is scanned, not when the sample played. Only the first
        // loud sample of a fragment is needed, since it sets lastSound_, and it sets firstSound_
        // only once ever.
        if (std::abs(sample) > threshold_) {
            const Clock::rep now = Clock::now().time_since_epoch().count();
            lastSound_ = now;
            Clock::rep none = 0;
            firstSound_.compare_exchange_strong(none, now);
            return;
        }
    }
}
