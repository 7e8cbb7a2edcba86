#include "platform/speech/WavFileWriter.h"

#include "platform/files/UnnamedFile.h"
#include "platform/speech/WavHeader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::size_t kCopyBufferBytes = 64 * 1024;
}

std::unique_ptr<WavFileWriter> WavFileWriter::Create(const std::string& path, std::uint32_t sampleRate)
{
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(path, sampleRate));
    const WavHeader::Bytes header = WavHeader::Build(sampleRate, 0);
    if (!writer->file_.IsOpen()
        || !writer->file_.Write(
            std::string_view(reinterpret_cast<const char*>(header.data()), header.size())))
        return nullptr;
    return writer;
}

WavFileWriter::WavFileWriter(const std::string& path, std::uint32_t sampleRate)
    : file_(path)
    , sampleRate_(sampleRate)
    , samples_(file_.Descriptor())
{
}

std::uint64_t WavFileWriter::FileBytes() const
{
    return WavHeader::kSize + samples_.BytesWritten() + copiedBytes_;
}

// Each full window is handed to the disk at once, and the window before it is waited for and
// dropped from the page cache, so at most two windows wait to be written. Otherwise the whole
// file stays dirty in memory (up to a fifth of it) until Commit()'s fsync writes it all, while
// the caller waits: 0.1 s for 20,000 characters, seconds for a long text. These are hints:
// their failures change nothing, and the fsync still reports any error.
void WavFileWriter::WriteBehind()
{
    while (FileBytes() - writeBackStarted_ >= kWriteBehindBytes) {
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
    if (!samples_.Append(samples))
        return Fail();
    WriteBehind(); // does nothing until a whole window has been written
    return true;
}

bool WavFileWriter::AppendFile(int samplesFile)
{
    struct stat info { };
    if (failed_ || committed_ || !samples_.Flush() || ::fstat(samplesFile, &info) != 0)
        return Fail();
    return CopyFrom(samplesFile, static_cast<std::uint64_t>(info.st_size));
}

// In windows of the write-behind's size, so that the copy goes to disk as it goes.
bool WavFileWriter::CopyFrom(int source, std::uint64_t bytes)
{
    const int target = file_.Descriptor();
    loff_t from = 0;
    bool rangeCopy = true;
    std::vector<char> buffer;
    while (bytes > 0) {
        const std::size_t window
            = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kWriteBehindBytes));
        ssize_t copied = -1;
        if (rangeCopy) {
            copied = ::copy_file_range(source, &from, target, nullptr, window, 0);
            // File systems and kernels that cannot copy between these two files say so at once.
            if (copied < 0 && from == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                rangeCopy = false;
        }
        if (!rangeCopy) {
            buffer.resize(kCopyBufferBytes);
            copied = ::pread(source, buffer.data(), std::min(window, buffer.size()), from);
            if (copied > 0
                && !FileDescriptor::WriteAll(
                    target, std::string_view(buffer.data(), static_cast<std::size_t>(copied))))
                return Fail();
            if (copied > 0)
                from += copied;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            return Fail(); // a file that ends early was not what it said
        bytes -= static_cast<std::uint64_t>(copied);
        dataBytes_ += static_cast<std::uint64_t>(copied);
        copiedBytes_ += static_cast<std::uint64_t>(copied);
        WriteBehind();
    }
    return true;
}

FileDescriptor WavFileWriter::CreateScratchFile() const
{
    return CreateUnnamedFile(file_.Folder());
}

bool WavFileWriter::Fail()
{
    failed_ = true;
    return false;
}

bool WavFileWriter::Commit()
{
    if (failed_ || committed_ || !samples_.Flush())
        return Fail();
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
