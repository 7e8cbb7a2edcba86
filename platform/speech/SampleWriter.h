#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Appends 16-bit samples to a file at its current position, little-endian whatever the machine,
// through a buffer of 64 KB.
class SampleWriter {
public:
    explicit SampleWriter(int fd);

    // False once a write has failed; nothing more is written then.
    bool Append(std::span<const std::int16_t> samples);
    bool Flush();

    // Bytes handed to the file so far; the buffer holds the rest.
    std::uint64_t BytesWritten() const { return written_; }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};
