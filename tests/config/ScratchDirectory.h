#pragma once

#include <string>
#include <string_view>

// A fresh directory for one test, removed with everything in it (whatever its permissions) at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;
    // The names in the directory, sorted.
    std::string Listing() const;

private:
    std::string path_;
};

// Bytes as upper-case hexadecimal pairs separated by blanks, for readable comparisons.
std::string Hex(std::string_view bytes);
