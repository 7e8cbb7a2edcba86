#include "platform/config/FileServices.h"

#include <cerrno>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows the link in full, however long the target is.
Text ReadLink(const char* path)
{
    Text target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path, target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

Text CurrentDirectory()
{
    Text directory(PATH_MAX, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    return directory;
}

} // namespace

Text GetRunDirectory()
{
    Text program = ReadLink("/proc/self/exe");
    if (program.empty() || program.front() != '/') {
        // Without /proc the window library's start-up has made the program's directory current.
        Text current = CurrentDirectory();
        return current == "/" ? Text() : current;
    }
    // The kernel appends " (deleted)" to a replaced program file; that only changes the name part.
    program.resize(program.rfind('/'));
    return program;
}

bool FileExists(const Text& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}
