#pragma once

#include "platform/Text.h"

#include <cstdint>
#include <memory>
#include <vector>

class SpeechEngine;

// The text-to-speech component. An instance either holds a working engine or none; without one
// every operation does nothing and reports false. Safe to call from the user-interface thread
// while the engine speaks on its own thread.
class ETextToSpeech {
public:
    ETextToSpeech();
    ~ETextToSpeech();
    ETextToSpeech(const ETextToSpeech&) = delete;
    ETextToSpeech& operator=(const ETextToSpeech&) = delete;

    // Connects to the platform's speech engine and selects the first voice whose description,
    // with A-Z lower-cased, contains "chinese" or "中文". Does nothing when an engine is held.
    // Without one (no speech data, or another instance holds the process's engine) the instance
    // holds none, silently.
    bool Create();
    // Releases the engine without waiting for speech that is still playing.
    void Destroy();
    bool HasEngine() const { return engine_ != nullptr; }

    // One description per installed voice, in the engine's listing order.
    std::vector<Text> GetVoiceList() const;

    // Selects the first voice whose description equals the text byte for byte.
    bool SetVoice(const Text& description);
    // -10 (slowest) .. 10 (fastest); any other value changes nothing.
    bool SetRate(std::int32_t rate);
    // 0 (silent) .. 100 (loudest); any other value changes nothing.
    bool SetVolume(std::int32_t volume);

    // Mode 0 reads the text as plain text: markup and phoneme brackets are read as the characters
    // they are, invalid UTF-8 is passed over. No other mode is known: it speaks nothing and
    // reports false.
    //
    // Returns at once; the text is queued behind earlier speech and spoken with the voice, rate
    // and volume in force now. An empty text makes no sound and is accepted. The sound server is
    // never waited on here: without one, or with one that does not answer, the text is taken and
    // given up by the engine.
    bool Speak(int mode, const Text& text);
    // Renders the whole text into a 16-bit mono WAV file (22050 Hz) before returning, replacing
    // an existing file only once the new one is complete. False, with nothing written and
    // nothing spoken, when the file cannot be created. Speech that is playing pauses meanwhile
    // and then goes on from the word it had reached.
    bool SpeakToFile(int mode, const Text& text, const Text& fileName);

private:
    std::unique_ptr<SpeechEngine> engine_;
};
