/*
 * Mounts a size-limited tmpfs over a folder and keeps the reason when mounting fails. The
 * destructor detaches the mount lazily. MakeReadOnly remounts that same mount read-only.
 * UsePrivateMounts moves the process into its own mount namespace.
 */
#include "tests/faults/TmpfsMount.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

TmpfsMount::TmpfsMount(std::string folder, std::size_t bytes)
    : folder_(std::move(folder))
{
    // The size option caps the tmpfs at `bytes`, so writes beyond it fail with ENOSPC.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted_ = true;
    else
        error_
            = "cannot mount a tmpfs on " + folder_ + ": " + std::strerror(errno) + " (mounting needs root)";
}

TmpfsMount::~TmpfsMount()
{
    // Lazily, so that a file still open in a child process cannot keep the mount in place.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly()
{
    return mounted_
        && ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
        == 0;
}

bool TmpfsMount::UsePrivateMounts()
{
    // Unsharing alone may keep shared propagation; marking / recursively private stops later
    // mounts from reaching the parent namespace.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
