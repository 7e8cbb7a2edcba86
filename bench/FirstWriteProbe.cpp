/*
 * Timestamps the moment audio first reaches libpulse after Arm(), from inside the wrapped
 * pa_stream_write. The wrapper hands each write to the single probe, then passes the call on
 * unchanged. Record stamps the first write, then scans its 16-bit samples for one louder than the
 * threshold. For that write it keeps the sample's position, the write's size and the samples
 * written before it. Arm puts the timestamps back to 0, which means "not yet", and Read turns a
 * stored tick count back into a time point.
 */
#include "bench/FirstWriteProbe.h"

#include <pulse/stream.h>

#include <cstdlib>
#include <cstring>

extern "C" {
int __real_pa_stream_write(pa_stream* stream, const void* data, std::size_t bytes, pa_free_cb_t freeData,
    std::int64_t offset, pa_seek_mode_t seek);

// The linker sends the program's calls here (--wrap); the time is taken before libpulse sees the
// data, so the figure ends where the program hands the audio over.
int __wrap_pa_stream_write(pa_stream* stream, const void* data, std::size_t bytes, pa_free_cb_t freeData,
    std::int64_t offset, pa_seek_mode_t seek)
{
    FirstWriteProbe::Instance().Record(data, bytes);
    return __real_pa_stream_write(stream, data, bytes, freeData, offset, seek);
}
}

FirstWriteProbe& FirstWriteProbe::Instance()
{
    static FirstWriteProbe probe;
    return probe;
}

void FirstWriteProbe::Arm(std::int16_t threshold)
{
    threshold_ = threshold;
    firstWrite_ = 0;
    firstSound_ = 0;
    written_ = 0;
}

void FirstWriteProbe::Record(const void* data, std::size_t bytes)
{
    // Ticks of the steady clock: an atomic can hold them, and 0 can mean "not yet".
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep none = 0;
    firstWrite_.compare_exchange_strong(none, now);
    // Once a loud sample has been seen, later writes change nothing; a null data pointer has no
    // samples to scan or count.
    if (firstSound_ != 0 || !data)
        return;
    // Counts samples at two bytes each: after writes of 4096 and 2048 bytes, a third write sees
    // `before` = 3072.
    const std::size_t before = written_.fetch_add(bytes / 2);
    const std::int16_t threshold = threshold_;
    const auto* bytesIn = static_cast<const unsigned char*>(data);
    // The bound `at + 1 < bytes` leaves out an odd trailing byte; memcpy reads samples at any
    // alignment.
    for (std::size_t at = 0; at + 1 < bytes; at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytesIn + at, sizeof sample);
        if (std::abs(sample) > threshold) {
            soundOffset_ = at / 2;
            soundWrite_ = bytes / 2;
            beforeSound_ = before;
            none = 0;
            // The details are stored before firstSound_, so a thread that sees this time also sees
            // them.
            firstSound_.compare_exchange_strong(none, now);
            return;
        }
    }
}

std::optional<Clock::time_point> FirstWriteProbe::Read(const std::atomic<Clock::rep>& ticks)
{
    const Clock::rep value = ticks;
    if (value == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(value));
}
