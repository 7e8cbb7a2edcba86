// The program's own settings routines in a process of their own, for tests that copy it into a
// folder (the settings file lies beside the program file), kill it, run two at once, or run it
// where it may not read or write.
//
//   settings_saver load
//       loads into a record that holds 77, 7 and "preset" beforehand, and prints volume, rate and
//       voice on three lines; so "no file" (the preset stays) differs from "unreadable" (zeros).
//   settings_saver save COUNT VOICE RATE VOLUME [VOICE2 RATE2 VOLUME2]
//       saves COUNT times (0: until killed), alternating between the two sets when there are two.

#include "app/AppState.h"
#include "app/SpeechSettings.h"
#include "platform/config/NumberText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Load()
{
    AppState appState;
    appState.speechVolume = 77;
    appState.speechRate = 7;
    appState.currentVoice = "preset";
    LoadSpeechSettings(appState);
    std::printf("%d\n%d\n%s\n", appState.speechVolume, appState.speechRate, appState.currentVoice.c_str());
    return 0;
}

int Save(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4 && arguments.size() != 7)
        return 2;
    const long count = TextToInt(arguments[0]);
    std::vector<AppState> sets(arguments.size() / 3);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        sets[i].currentVoice = arguments[1 + 3 * i];
        sets[i].speechRate = TextToInt(arguments[2 + 3 * i]);
        sets[i].speechVolume = TextToInt(arguments[3 + 3 * i]);
    }
    for (long i = 0; count == 0 || i < count; ++i)
        SaveSpeechSettings(sets[static_cast<std::size_t>(i) % sets.size()]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "load")
        return Load();
    if (!arguments.empty() && arguments[0] == "save")
        return Save({ arguments.begin() + 1, arguments.end() });
    std::fputs("usage: settings_saver load | save COUNT VOICE RATE VOLUME [VOICE2 RATE2 VOLUME2]\n", stderr);
    return 2;
}
