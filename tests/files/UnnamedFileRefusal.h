#pragma once

// Makes the kernel refuse O_TMPFILE to this process from now on, with the error a file system
// without unnamed files gives (EOPNOTSUPP), through a seccomp filter: the fallback to a named
// temporary file then runs against the real kernel, on the machine's own file systems. Threads
// started later inherit it. False when the system does not allow the filter.
bool RefuseUnnamedFiles();
