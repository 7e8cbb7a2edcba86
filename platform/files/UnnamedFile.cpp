/*
 * Opens an unnamed read-write file with O_TMPFILE. Only when errno says unnamed files are
 * unsupported does it fall back to mkostemp followed by an immediate unlink; any other error
 * returns the closed descriptor.
 */
#include "platform/files/UnnamedFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

FileDescriptor CreateUnnamedFile(const Text& folder)
{
    FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.IsOpen() || !UnnamedFilesUnsupported(errno))
        return file;
    // For the root folder the prefix is dropped, so the template becomes /.texttospeech-XXXXXX
    // rather than starting with a double slash.
    Text path = (folder == "/" ? Text() : folder) + "/.texttospeech-XXXXXX";
    file = FileDescriptor(::mkostemp(path.data(), O_CLOEXEC));
    if (file.IsOpen())
        ::unlink(path.c_str());
    return file;
}

bool UnnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR;
}
