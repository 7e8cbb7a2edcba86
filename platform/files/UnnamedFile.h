#pragma once

#include "platform/Text.h"
#include "platform/files/FileDescriptor.h"

// A file for reading and writing in `folder` that has no name, so that nothing of it is left
// behind however the process ends: the kernel frees it with its last descriptor. Where the file
// system cannot make unnamed files, a hidden file is created and its name removed at once. Not
// open when the folder cannot hold a new file.
FileDescriptor CreateUnnamedFile(const Text& folder);

// Whether an error from opening with O_TMPFILE says that the kernel or the file system cannot make
// unnamed files: EISDIR from kernels that predate O_TMPFILE, EOPNOTSUPP from file systems without it.
bool UnnamedFilesUnsupported(int error);
