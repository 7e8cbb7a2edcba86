/*
 * Creates a unique directory with mkdtemp, in /dev/shm if that is usable and otherwise in /tmp,
 * empties it on request, and deletes its entries and then the directory itself when destroyed.
 */
#include "support/ScratchDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

ScratchDirectory::ScratchDirectory()
{
    struct stat info { };
    // /dev/shm is chosen only when it exists, is a directory and is writable.
    const bool inMemory
        = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0;
    std::string pattern = std::string(inMemory ? "/dev/shm" : "/tmp") + "/tts-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place and creates the directory with mode 0700; a
    // failure aborts, because no case can run without the directory.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    Clear();
    ::rmdir(path_.c_str());
}

std::vector<std::string> ScratchDirectory::Entries() const
{
    std::vector<std::string> names;
    // The unique_ptr closes the directory stream on every return; a failed opendir gives an empty
    // list.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path_.c_str()), ::closedir);
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

void ScratchDirectory::Clear() const
{
    for (const std::string& name : Entries()) {
        const std::string path = path_ + "/" + name;
        struct stat info { };
        // lstat is used instead of stat, so a symbolic link is unlinked itself and its target is
        // left alone.
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            ::rmdir(path.c_str());
        else
            ::unlink(path.c_str());
    }
}
