#pragma once

#include "platform/Text.h"
#include "platform/config/FileDescriptor.h"

#include <string_view>
#include <sys/types.h>

// Replaces a file's whole content so that, whenever the process or the machine stops, the file holds
// either its old or its new complete content. The new content goes to a temporary file beside the
// target, reaches the disk, and is then renamed over the target in one step. Until Commit succeeds the
// target is untouched; a writer destroyed without a successful Commit removes its temporary file.
class AtomicFileWriter {
public:
    // Creates the temporary file in the target's directory, with the mode a new file would get.
    explicit AtomicFileWriter(Text targetPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file could not be created; every other call then fails too.
    bool IsOpen() const { return file_.IsOpen(); }

    // Gives the new file the permission bits and, where the process may, the owner of the file it
    // replaces.
    bool CopyAttributes(mode_t mode, uid_t owner, gid_t group);
    bool Write(std::string_view bytes);
    // Flushes the content to disk and moves it into place.
    bool Commit();

private:
    Text targetPath_;
    Text temporaryPath_;
    FileDescriptor file_;
    bool failed_ = false;
};
