#pragma once

#include <optional>
#include <string>
#include <string_view>

// Owns one POSIX file descriptor and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }

    // Closes now and reports whether the system accepted it (a write may fail only at close).
    bool Close();

    // Reads from the current position to the end; nullopt on a read error.
    std::optional<std::string> ReadToEnd() const;
    // Writes every byte, retrying short writes and interrupted calls.
    bool WriteAll(std::string_view bytes) const { return WriteAll(fd_, bytes); }
    static bool WriteAll(int fd, std::string_view bytes);

private:
    int fd_ = -1;
};
