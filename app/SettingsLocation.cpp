#include "app/SettingsLocation.h"

#include "platform/config/FileServices.h"

namespace {
const Text fileName = "/config.ini";
const Text folderName = "/texttospeech";
}

const SettingsLocation& SettingsLocation::OfThisRun()
{
    static const SettingsLocation location = [] {
        const Text runDirectory = GetRunDirectory();
        // The root directory is the empty run directory; "/" is what may be written.
        const bool writable = IsWritableDirectory(runDirectory.empty() ? Text("/") : runDirectory);
        return SettingsLocation(runDirectory, writable ? ProgramFolder::Writable : ProgramFolder::ReadOnly,
            GetUserConfigDirectory());
    }();
    return location;
}

SettingsLocation::SettingsLocation(
    const Text& runDirectory, ProgramFolder programFolder, const Text& userConfigDirectory)
{
    const Text besideProgram = runDirectory + fileName;
    // An installed program keeps its shipped settings with its other data (share/texttospeech), found
    // from the program's own place so that the whole tree can move.
    const Text installed = runDirectory + "/" TTS_SHIPPED_SETTINGS_FROM_PROGRAM;
    if (programFolder == ProgramFolder::Writable || userConfigDirectory.empty()) {
        file_ = besideProgram;
        shippedFiles_ = { installed };
        return;
    }
    userFolder_ = userConfigDirectory + folderName;
    file_ = userFolder_ + fileName;
    // A file beside the program comes first: a copy unpacked with its settings onto read-only media
    // brings its own.
    shippedFiles_ = { besideProgram, installed };
}

Text SettingsLocation::ShippedFile() const
{
    for (const Text& shipped : shippedFiles_) {
        if (FileExists(shipped))
            return shipped;
    }
    return {};
}

bool SettingsLocation::MakeFolder() const
{
    return userFolder_.empty() || MakeDirectories(userFolder_);
}
