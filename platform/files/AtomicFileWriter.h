#pragma once

#include "platform/Text.h"
#include "platform/files/FileDescriptor.h"

#include <string_view>

// Replaces a file's whole content so that, whenever the process or the machine stops, the file holds
// either its old or its new complete content. The new content goes to a file without a name
// (O_TMPFILE) in the target's folder; Commit syncs it to disk, gives it a hidden name and renames that
// over the target in one step. A process that dies before then leaves nothing behind: the kernel frees
// a file that never had a name. Where the file system cannot make unnamed files, the new content goes
// to a hidden temporary file beside the target from the start, which a writer destroyed without a
// successful Commit removes (a killed process cannot).
//
// The target is what a user sees as the file: a symbolic link is followed to the file it names, which
// is replaced in its own folder, so that a link into a dotfiles folder stays a link. A replaced file
// keeps its permission bits and, where the process may, its owner and group; a new one gets the mode
// a plainly created file would (0666 less the umask).
class AtomicFileWriter {
public:
    // Opens the new content's file. Fails (IsOpen() false) for an empty name or one ending in '/', a
    // dangling link, a target that is not a regular file, a file this user may not write (even where the
    // folder would allow replacing it), or a folder that is missing or not writable.
    explicit AtomicFileWriter(const Text& targetPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    // The new content's file, for writes at positions and hints to the disk; -1 when not open.
    int Descriptor() const { return file_.Get(); }
    // The folder the target is replaced in (links resolved).
    const Text& Folder() const { return folder_; }

    // Appends at the file's current position; false once anything failed.
    bool Write(std::string_view bytes);
    // Flushes the content to disk and moves it into place. Fails, leaving the target untouched, after
    // a failed Write or when any step fails.
    bool Commit();

private:
    bool CreateNamed();
    bool LinkUnderHiddenName();
    void CopyAttributesOf(const struct stat& existing);

    Text target_; // the file to replace, links resolved
    Text folder_;
    Text temporaryPath_; // the hidden name, while the file has one that is not the target's
    FileDescriptor file_;
    bool failed_ = false;
};
