#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

// A whole file mapped read-only into memory for as long as the object lives.
class MappedFile {
public:
    // Null when the file cannot be opened or mapped, or is empty.
    static std::unique_ptr<MappedFile> Open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::byte> Bytes() const { return { data_, size_ }; }

private:
    MappedFile(const std::byte* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    const std::byte* data_;
    std::size_t size_;
};
