/*
 * Implements the move-only owner of one POSIX descriptor. Moving hands the number over and leaves
 * -1 in the source, so the source no longer closes it. Close runs from the destructor and from
 * move assignment. ReadToEnd and WriteAll call read and write in a loop, retrying calls that EINTR
 * interrupted, until end of file or until no bytes are left to write.
 */
#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FileDescriptor::~FileDescriptor()
{
    Close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Self-assignment is skipped, because otherwise Close would release the very descriptor this
    // object is about to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool FileDescriptor::Close()
{
    if (fd_ < 0)
        return true;
    // Linux releases the descriptor even when close fails, so it is never retried.
    return ::close(std::exchange(fd_, -1)) == 0;
}

std::optional<std::string> FileDescriptor::ReadToEnd() const
{
    std::string content;
    struct stat info { };
    // The size from fstat only reserves space. Pipes and empty files report 0, and the loop still
    // reads until read returns 0.
    if (::fstat(fd_, &info) == 0 && info.st_size > 0)
        content.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count > 0)
            content.append(chunk, static_cast<std::size_t>(count));
        else if (count == 0)
            return content;
        else if (errno != EINTR)
            return std::nullopt;
    }
}

bool FileDescriptor::WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        // A short write drops only the bytes it wrote from the view, and the loop sends the rest.
        if (count >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return false;
    }
    return true;
}
