/*
 * Gathers samples into a byte buffer and hands the buffer to the file each time it fills. Flush
 * writes the last, partial buffer. After one failed write, both calls return false from then on.
 */
#include "platform/speech/SampleWriter.h"

#include "platform/files/FileDescriptor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}

SampleWriter::SampleWriter(int fd)
    : fd_(fd)
{
    buffer_.reserve(kBufferBytes);
}

bool SampleWriter::Append(std::span<const std::int16_t> samples)
{
    while (!failed_ && !samples.empty()) {
        // Room in whole samples: with 65534 bytes buffered there is room for one sample, so a long
        // span is copied in parts.
        const std::size_t room = (kBufferBytes - buffer_.size()) / 2;
        const std::span<const std::int16_t> part = samples.first(std::min(room, samples.size()));
        const std::size_t start = buffer_.size();
        buffer_.resize(start + part.size_bytes());
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(buffer_.data() + start, part.data(), part.size_bytes());
        } else {
            for (std::size_t i = 0; i < part.size(); ++i) {
                const auto value = static_cast<std::uint16_t>(part[i]);
                buffer_[start + 2 * i] = static_cast<std::uint8_t>(value & 0xFF);
                buffer_[start + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
        samples = samples.subspan(part.size());
        if (buffer_.size() >= kBufferBytes)
            Flush();
    }
    return !failed_;
}

bool SampleWriter::Flush()
{
    if (failed_)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
    failed_ = !FileDescriptor::WriteAll(fd_, bytes);
    if (!failed_)
        written_ += buffer_.size();
    // The buffer is emptied even after a failure. written_ counts only bytes that a successful
    // write took.
    buffer_.clear();
    return !failed_;
}
