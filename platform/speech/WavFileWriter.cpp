#include "platform/speech/WavFileWriter.h"

#include "platform/speech/WavHeader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary name is the target's with 18 bytes added (".", ".", 12 digits, ".tmp"). A target
// name that the folder can hold but not with those 18 bytes would fail for no reason of its own,
// so the temporary name then keeps only as much of it as fits, cut between two characters.
std::string TemporaryStem(const std::string& folder, const std::string& name)
{
    constexpr std::size_t kAddedBytes = 18;
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room
        = nameMax > long(kAddedBytes) ? std::size_t(nameMax) - kAddedBytes : 255 - kAddedBytes;
    std::size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return (folder == "/" ? "" : folder) + "/." + name.substr(0, kept) + ".";
}

// O_EXCL with a random name rather than mkstemp, so that the file gets the usual permissions
// (0666 less the umask) instead of 0600.
int CreateTemporary(const std::string& target, std::string& path)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string stem = TemporaryStem(FolderOf(target), NameOf(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string suffix;
        for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4)
            suffix += kDigits[bits & 15];
        path = stem + suffix + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}

std::unique_ptr<WavFileWriter> WavFileWriter::Create(const std::string& path, std::uint32_t sampleRate)
{
    if (path.empty() || path.back() == '/')
        return nullptr;
    struct stat existing { };
    if (::stat(path.c_str(), &existing) == 0) {
        // Replacing a file by rename needs only the folder's permission; a file that may not be
        // written must not be replaced all the same.
        if (S_ISDIR(existing.st_mode) || ::access(path.c_str(), W_OK) != 0)
            return nullptr;
    }
    std::string temporaryPath;
    const int fd = CreateTemporary(path, temporaryPath);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(path, temporaryPath, fd, sampleRate));
    const WavHeader::Bytes header = WavHeader::Build(sampleRate, 0);
    if (!writer->WriteAll(header.data(), header.size()))
        return nullptr;
    return writer;
}

WavFileWriter::WavFileWriter(std::string target, std::string temporaryPath, int fd, std::uint32_t sampleRate)
    : target_(std::move(target))
    , temporaryPath_(std::move(temporaryPath))
    , fd_(fd)
    , sampleRate_(sampleRate)
{
    buffer_.reserve(kBufferBytes);
}

WavFileWriter::~WavFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporaryPath_.c_str());
}

bool WavFileWriter::WriteAll(const std::uint8_t* data, std::size_t size)
{
    if (failed_)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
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
        ::sync_file_range(fd_, start, window, SYNC_FILE_RANGE_WRITE);
        if (start >= window) {
            ::sync_file_range(fd_, start - window, window,
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(fd_, start - window, window, POSIX_FADV_DONTNEED);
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
        const ssize_t written
            = ::pwrite(fd_, header.data() + done, header.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail();
        done += static_cast<std::size_t>(written);
    }
    // The data must be on disk before the name points at it, or a crash could leave the target
    // name on an empty file.
    if (::fsync(fd_) != 0)
        return Fail();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || ::rename(temporaryPath_.c_str(), target_.c_str()) != 0)
        return Fail();
    committed_ = true;
    SyncFolder(FolderOf(target_));
    return true;
}
