#include "platform/config/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Text DirectoryOf(const Text& path)
{
    const auto slash = path.rfind('/');
    if (slash == Text::npos)
        return ".";
    return slash == 0 ? Text("/") : path.substr(0, slash);
}

Text RandomSuffix(std::random_device& random)
{
    static const char digits[] = "0123456789abcdef";
    Text suffix;
    for (int i = 0; i < 12; ++i)
        suffix += digits[random() % 16];
    return suffix;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(Text targetPath)
    : targetPath_(std::move(targetPath))
{
    // A hidden name in the same directory, so that the final rename stays within one file system.
    // O_EXCL with 0666 lets the umask decide a new file's mode, exactly as for a plainly created file.
    const auto slash = targetPath_.rfind('/');
    const Text directory = slash == Text::npos ? Text() : targetPath_.substr(0, slash + 1);
    const Text name = slash == Text::npos ? targetPath_ : targetPath_.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
        temporaryPath_ = directory + "." + name + ".tmp-" + RandomSuffix(random);
        file_ = FileDescriptor(
            ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file_.IsOpen() && errno != EEXIST)
            break;
    }
    if (!file_.IsOpen())
        temporaryPath_.clear();
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
}

bool AtomicFileWriter::CopyAttributes(mode_t mode, uid_t owner, gid_t group)
{
    if (!IsOpen())
        return false;
    // Only a privileged process may hand a file to another owner; for anyone else the new file
    // already belongs to them, as the old one usually did.
    if (::fchown(file_.Get(), owner, group) != 0 && errno != EPERM)
        failed_ = true;
    if (::fchmod(file_.Get(), mode & 07777) != 0)
        failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (!IsOpen() || !file_.WriteAll(bytes))
        failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::Commit()
{
    if (!IsOpen() || failed_)
        return false;
    if (::fsync(file_.Get()) != 0 || !file_.Close())
        return false;
    if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
        return false;
    temporaryPath_.clear();
    // Makes the rename itself durable. The new content is in place whether or not this succeeds, so
    // a failure here does not turn the write into a failure.
    FileDescriptor directory(::open(DirectoryOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen())
        ::fsync(directory.Get());
    return true;
}
