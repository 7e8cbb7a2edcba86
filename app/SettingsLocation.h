#pragma once

#include "platform/Text.h"

#include <vector>

// Where the settings file lies. Beside the program while the program's folder is writable (a copy in
// the user's own folder, a build folder), as it always has. An installed program's folder belongs to
// the system, so each user then keeps the file in their own configuration directory
// (~/.config/texttospeech/config.ini). Until the first save creates the file, the settings shipped
// with the program stand in for it: a new user starts with the shipped voice and volume, not with
// silence.
class SettingsLocation {
public:
    enum class ProgramFolder { Writable, ReadOnly };

    // The program's folder does not move during a run, so the choice is made once.
    static const SettingsLocation& OfThisRun();

    SettingsLocation(const Text& runDirectory, ProgramFolder programFolder, const Text& userConfigDirectory);

    // The file that is read and written.
    const Text& File() const { return file_; }
    // The shipped settings to read while File() does not exist; empty when there are none.
    Text ShippedFile() const;
    // Creates the user's configuration directory for the first save; true when File()'s folder exists.
    bool MakeFolder() const;

private:
    Text file_;
    Text userFolder_; // empty when the file lies beside the program
    std::vector<Text> shippedFiles_; // in the order they are looked for
};
