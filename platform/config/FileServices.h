#pragma once

#include "platform/Text.h"

// The directory holding the program file: absolute, symbolic links resolved, without a trailing
// separator, so that GetRunDirectory() + "/config.ini" names a file in it. For a program in the root
// directory this is the empty text (as a drive's root is "D:" alone elsewhere).
Text GetRunDirectory();

// True when anything carries that name: a file (readable or not), a directory, a device, even a
// symbolic link whose target is missing.
bool FileExists(const Text& path);
