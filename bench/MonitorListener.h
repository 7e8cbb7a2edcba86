#pragma once

#include "bench/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// Listens to a sink's monitor with a short fragment (about 2 ms) and notes when a sample louder
// than the threshold arrives: the moment a recording client can hear the sound. A client of its
// own, over the server named by the environment, on a main-loop thread of its own.
class MonitorListener {
public:
    static std::unique_ptr<MonitorListener> Open(
        const std::string& source, int sampleRate, std::int16_t threshold);
    ~MonitorListener();
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;

    // Forgets the sound heard so far.
    void Arm() { firstSound_ = 0; }
    std::optional<Clock::time_point> FirstSound() const;
    // Waits until nothing louder than the threshold has arrived for `quiet`; false at the deadline.
    bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const;

private:
    MonitorListener(std::int16_t threshold);
    bool Connect(const std::string& source, int sampleRate);
    static void OnState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
    void Scan(const void* data, std::size_t bytes);

    std::int16_t threshold_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    // Clock ticks; 0 for "not yet". Written on the main-loop thread.
    std::atomic<Clock::rep> firstSound_ { 0 };
    std::atomic<Clock::rep> lastSound_ { 0 };
};
