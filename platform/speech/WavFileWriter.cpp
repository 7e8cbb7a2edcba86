#include "platform/speech/WavFileWriter.h"

#include "platform/speech/WavHeader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}

std::unique_ptr<WavFileWriter> WavFileWriter::Create(const std::string& path, std::uint32_t sampleRate)
{
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(path, sampleRate));
    const WavHeader::Bytes header = WavHeader::Build(sampleRate, 0);
    if (!writer->file_.IsOpen() || !writer->WriteAll(header.data(), header.size()))
        return nullptr;
    return writer;
}

WavFileWriter::WavFileWriter(const std::string& path, std::uint32_t sampleRate)
    : file_(path)
    , sampleRate_(sampleRate)
{
    buffer_.reserve(kBufferBytes);
}

bool WavFileWriter::WriteAll(const std::uint8_t* data, std::size_t size)
{
    if (failed_)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(file_.Descriptor(), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail();
        data += written;
        size -= static_cast<std::size_t>(written);
        fileBytes_ += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool WavFileWriter::FlushBuffer()
{
    const bool ok = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (ok)
        WriteBehind();
    return ok;
}

// Each full window is handed to the disk at once, and the window before it is waited for and
// dropped from the page cache, so at most two windows wait to be written. Otherwise the whole
// file stays dirty in memory (up to a fifth of it) until Commit()'s fsync writes it all, while
// the caller waits: 0.1 s for 20,000 characters, seconds for a long text. These are hints:
// their failures change nothing, and the fsync still reports any error.
void WavFileWriter::WriteBehind()
{
    while (fileBytes_ - writeBackStarted_ >= kWriteBehindBytes) {
        const auto window = static_cast<off_t>(kWriteBehindBytes);
        const auto start = static_cast<off_t>(writeBackStarted_);
        const int fd = file_.Descriptor();
        ::sync_file_range(fd, start, window, SYNC_FILE_RANGE_WRITE);
        if (start >= window) {
            ::sync_file_range(fd, start - window, window,
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(fd, start - window, window, POSIX_FADV_DONTNEED);
        }
        writeBackStarted_ += kWriteBehindBytes;
    }
}

bool WavFileWriter::Append(std::span<const std::int16_t> samples)
{
    if (failed_ || committed_)
        return false;
    dataBytes_ += samples.size_bytes();
    while (!samples.empty()) {
        const std::size_t room = (kBufferBytes - buffer_.size()) / 2;
        const std::span<const std::int16_t> part = samples.first(std::min(room, samples.size()));
        const std::size_t start = buffer_.size();
        buffer_.resize(start + part.size_bytes());
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(buffer_.data() + start, part.data(), part.size_bytes());
        } else {
            // WAV is little-endian whatever the machine.
            for (std::size_t i = 0; i < part.size(); ++i) {
                const auto value = static_cast<std::uint16_t>(part[i]);
                buffer_[start + 2 * i] = static_cast<std::uint8_t>(value & 0xFF);
                buffer_[start + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
        samples = samples.subspan(part.size());
        if (buffer_.size() >= kBufferBytes && !FlushBuffer())
            return false;
    }
    return true;
}

bool WavFileWriter::Fail()
{
    failed_ = true;
    return false;
}

bool WavFileWriter::Commit()
{
    if (failed_ || committed_ || !FlushBuffer())
        return false;
    const WavHeader::Bytes header = WavHeader::Build(sampleRate_, dataBytes_);
    std::size_t done = 0;
    while (done < header.size()) {
        const ssize_t written = ::pwrite(
            file_.Descriptor(), header.data() + done, header.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail();
        done += static_cast<std::size_t>(written);
    }
    if (!file_.Commit())
        return Fail();
    committed_ = true;
    return true;
}
