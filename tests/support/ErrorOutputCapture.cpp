/*
 * Points descriptor 2 at an unlinked temporary file until destruction, then restores the duplicate
 * saved beforehand; Text() rereads the file from offset 0 with pread, which leaves the write
 * offset that stderr shares untouched.
 */
#include "tests/support/ErrorOutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

ErrorOutputCapture::ErrorOutputCapture()
{
    char name[] = "/tmp/tts-stderr-XXXXXX";
    fileFd_ = ::mkstemp(name);
    if (fileFd_ < 0)
        return;
    ::unlink(name);
    // Flushing before each switch keeps output already buffered on the side it was written to.
    std::fflush(stderr);
    savedFd_ = ::dup(STDERR_FILENO);
    ::dup2(fileFd_, STDERR_FILENO);
}

ErrorOutputCapture::~ErrorOutputCapture()
{
    if (savedFd_ >= 0) {
        std::fflush(stderr);
        ::dup2(savedFd_, STDERR_FILENO);
        ::close(savedFd_);
    }
    if (fileFd_ >= 0)
        ::close(fileFd_);
}

std::string ErrorOutputCapture::Text() const
{
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fileFd_, buffer, sizeof buffer, offset);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    return text;
}
