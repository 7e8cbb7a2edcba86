#include "platform/config/FileServices.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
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

// An environment variable that names an absolute path; relative ones are ignored, as the XDG base
// directory rules ask, so that the choice never depends on the current directory.
Text AbsolutePathFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    Text path(value);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

Text HomeDirectory()
{
    Text home = AbsolutePathFromEnvironment("HOME");
    if (!home.empty())
        return home;
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/'
        ? Text(account->pw_dir)
        : Text();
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

bool IsWritableDirectory(const Text& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Text GetUserConfigDirectory()
{
    Text directory = AbsolutePathFromEnvironment("XDG_CONFIG_HOME");
    if (!directory.empty())
        return directory;
    const Text home = HomeDirectory();
    return home.empty() ? Text() : (home == "/" ? Text() : home) + "/.config";
}

bool MakeDirectories(const Text& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const auto slash = path.rfind('/');
    if (slash != Text::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}
