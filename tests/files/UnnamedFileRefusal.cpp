#include "tests/files/UnnamedFileRefusal.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

bool RefuseUnnamedFiles()
{
    // O_TMPFILE is a bit of its own together with O_DIRECTORY; that bit alone tells the two apart.
    // The flags are the third argument of openat and the second of open; their low 32 bits come
    // first in memory.
    constexpr unsigned unnamedBit = O_TMPFILE & ~O_DIRECTORY;
    constexpr auto flagsOf = [](int argument) {
        return static_cast<unsigned>(offsetof(seccomp_data, args) + sizeof(__u64) * argument);
    };
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
        BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 3, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsOf(2)),
        BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsOf(1)),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, unnamedBit),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter { .len = static_cast<unsigned short>(sizeof program / sizeof program[0]),
        .filter = program };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
}
