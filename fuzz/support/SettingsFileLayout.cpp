/*
 * Sets up the settings path for one fuzz case from its PathKind and reads files back afterwards.
 * WriteWholeFile aborts the process when writing fails. HoldsContent states which kinds leave
 * content to read, and ReadWholeFile returns only the content of a regular file.
 */
#include "support/SettingsFileLayout.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteWholeFile(const std::string& path, std::string_view content, mode_t mode)
{
    {
        // The inner scope closes the stream before chmod runs; chmod then sets the exact mode,
        // since the stream created the file subject to the process umask.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
    }
    ::chmod(path.c_str(), mode);
}

} // namespace

bool HoldsContent(PathKind kind)
{
    return kind == PathKind::RegularFile || kind == PathKind::PrivateFile || kind == PathKind::SymbolicLink;
}

std::string LaySettingsFile(const ScratchDirectory& directory, PathKind kind, std::string_view content)
{
    const std::string path = directory.Path() + "/config.ini";
    switch (kind) {
    case PathKind::RegularFile:
        WriteWholeFile(path, content, 0644);
        break;
    case PathKind::PrivateFile:
        WriteWholeFile(path, content, 0600);
        break;
    case PathKind::Missing:
        break;
    case PathKind::SymbolicLink:
        WriteWholeFile(directory.Path() + "/real.ini", content, 0640);
        // The link target is relative, so it resolves to real.ini in the same directory as the
        // link.
        if (::symlink("real.ini", path.c_str()) != 0) {
            std::perror("symlink");
            std::abort();
        }
        break;
    case PathKind::Directory:
        // A directory at the path means the name exists but cannot be read as a file.
        if (::mkdir(path.c_str(), 0755) != 0) {
            std::perror("mkdir");
            std::abort();
        }
        break;
    }
    return path;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    struct stat info { };
    // stat follows links, so the symbolic-link kind reads through to real.ini, while a directory
    // or a missing path gives nullopt.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
