#include "platform/files/AtomicFileWriter.h"

#include "platform/files/UnnamedFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Text FolderOf(const Text& path)
{
    const auto slash = path.rfind('/');
    if (slash == Text::npos)
        return ".";
    return slash == 0 ? Text("/") : path.substr(0, slash);
}

Text NameOf(const Text& path)
{
    const auto slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

// The file a write has to replace: a symbolic link is followed, so that the link survives the
// replacement. nullopt for a link that leads nowhere: creating a file wherever a link points is how
// a planted link redirects writes.
std::optional<Text> ResolveTarget(const Text& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::optional<Text>(path) : std::nullopt;
    if (!S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return Text(resolved);
}

// The hidden name is the target's with 18 bytes added ('.', '.', 12 digits, ".tmp"). A target name
// that the folder can hold but not with those 18 bytes would fail for no reason of its own, so the
// hidden name then keeps only as much of it as fits, cut between two UTF-8 characters.
Text HiddenName(const Text& folder, const Text& name, std::mt19937_64& random)
{
    constexpr std::size_t kAddedBytes = 18;
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room
        = nameMax > long(kAddedBytes) ? std::size_t(nameMax) - kAddedBytes : 255 - kAddedBytes;
    std::size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    static constexpr char kDigits[] = "0123456789abcdef";
    Text suffix;
    for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4)
        suffix += kDigits[bits & 15];
    return (folder == "/" ? "" : folder) + "/." + name.substr(0, kept) + "." + suffix + ".tmp";
}

std::mt19937_64 SeededRandom()
{
    std::random_device seed;
    return std::mt19937_64((std::uint64_t(seed()) << 32) | seed());
}

constexpr int kAttempts = 100;

} // namespace

AtomicFileWriter::AtomicFileWriter(const Text& targetPath)
{
    if (targetPath.empty() || targetPath.back() == '/')
        return;
    const std::optional<Text> target = ResolveTarget(targetPath);
    if (!target)
        return;
    target_ = *target;
    folder_ = FolderOf(target_);
    struct stat existing { };
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    // Replacing a file by rename needs only the folder's permission; a file that may not be written
    // must not be replaced all the same.
    if (exists
        && (!S_ISREG(existing.st_mode) || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0))
        return;
    // O_TMPFILE with 0666 lets the umask decide a new file's mode, as for a plainly created file.
    file_ = FileDescriptor(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file_.IsOpen() && (!UnnamedFilesUnsupported(errno) || !CreateNamed()))
        return;
    if (exists)
        CopyAttributesOf(existing);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
}

bool AtomicFileWriter::CreateNamed()
{
    std::mt19937_64 random = SeededRandom();
    const Text name = NameOf(target_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Text path = HiddenName(folder_, name, random);
        file_ = FileDescriptor(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file_.IsOpen()) {
            temporaryPath_ = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void AtomicFileWriter::CopyAttributesOf(const struct stat& existing)
{
    // Only a privileged process may hand a file to another owner; for anyone else the new file
    // already belongs to them, as the old one usually did. The mode comes last: a change of owner
    // clears the set-user-ID and set-group-ID bits.
    if (::fchown(file_.Get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
        failed_ = true;
    if (::fchmod(file_.Get(), existing.st_mode & 07777) != 0)
        failed_ = true;
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (!IsOpen() || !file_.WriteAll(bytes))
        failed_ = true;
    return !failed_;
}

// linkat never replaces an existing name, so the complete file first gets a hidden name of its own,
// which the rename then moves over the target. Linking an unnamed file through /proc needs no
// privilege, where AT_EMPTY_PATH on the descriptor would.
bool AtomicFileWriter::LinkUnderHiddenName()
{
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    std::mt19937_64 random = SeededRandom();
    const Text name = NameOf(target_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Text path = HiddenName(folder_, name, random);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool AtomicFileWriter::Commit()
{
    if (!IsOpen() || failed_)
        return false;
    // The data must be on disk before a name points at it, or a crash could leave the target name
    // on an empty file.
    if (::fsync(file_.Get()) != 0 || (temporaryPath_.empty() && !LinkUnderHiddenName()) || !file_.Close()
        || ::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    temporaryPath_.clear();
    // Makes the rename itself durable. The new content is in place whether or not this succeeds, so
    // a failure here does not turn the write into a failure.
    FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
    return true;
}
