#pragma once

#include <atomic>

// A fatal error raised off the user-interface thread is reported by that thread's event loop,
// which then ends the process. Whatever keeps the interface thread waiting on another thread
// looks at this flag and returns when it is set: the thread it waits on may be the one that met
// the error, and it never comes back.
namespace fatal_error_report {

inline std::atomic<bool> inProgress { false };

inline bool InProgress()
{
    return inProgress.load();
}

}
