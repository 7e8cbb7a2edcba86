#pragma once

// Makes the kernel fail one system call for this process from now on, with `error`, through a
// seccomp filter, so that a fallback runs against the real kernel. Threads started later inherit
// it. False when the system does not allow the filter.
bool RefuseSystemCall(long number, int error);
