#pragma once

#include <cstddef>
#include <string>

// A small tmpfs mounted on an existing folder for one test, so that a full disk or a read-only
// folder is real even for root (who ignores permission bits). Mounting needs root; the mount is
// undone when the object goes. Call UsePrivateMounts() first, while the process has one thread,
// so that a test that dies cannot leave a mount behind.
class TmpfsMount {
public:
    TmpfsMount(std::string folder, std::size_t bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool IsMounted() const { return mounted_; }
    // Why the mount failed, for a skip message.
    const std::string& Error() const { return error_; }
    // Remounts it read-only: every write then fails with EROFS, also for root.
    bool MakeReadOnly();

    // Gives this process mounts of its own (and its children theirs), which vanish with it. False
    // when the system does not allow it; mounts then still work but are shared.
    static bool UsePrivateMounts();

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};
