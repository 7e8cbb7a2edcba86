#pragma once

#include <string>
#include <vector>

// A private directory for one fuzzing process, in memory where the machine has /dev/shm (the writer
// syncs every file it replaces, which costs nothing there). Removed with everything in it at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }
    // Names of the entries, without "." and "..".
    std::vector<std::string> Entries() const;
    // Empties the directory.
    void Clear() const;

private:
    std::string path_;
};
