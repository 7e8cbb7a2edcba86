#pragma once

#include "platform/Text.h"

// The directory holding the program file: absolute, symbolic links resolved, without a trailing
// separator, so that GetRunDirectory() + "/config.ini" names a file in it. For a program in the root
// directory this is the empty text (as a drive's root is "D:" alone elsewhere).
Text GetRunDirectory();

// True when anything carries that name: a file (readable or not), a directory, a device, even a
// symbolic link whose target is missing.
bool FileExists(const Text& path);

// True when this process may create and replace files in the directory (a read-only mount counts
// as not writable, also for root).
bool IsWritableDirectory(const Text& path);

// The user's own configuration directory: $XDG_CONFIG_HOME when it holds an absolute path, else
// ~/.config ($HOME, or the home directory of the account when HOME is unset or relative). Empty
// when neither is known. It may not exist yet.
Text GetUserConfigDirectory();

// Creates the directory and any missing parents, each readable by the user alone (as other
// programs' configuration directories are). True when it exists afterwards.
bool MakeDirectories(const Text& path);
