#pragma once

#include "platform/Text.h"

#include <memory>
#include <vector>

// What a platform's speech synthesiser must provide. ETextToSpeech keeps the contract (ranges,
// exact voice matching); an engine only does what its platform does. Exactly one implementation
// is compiled in, chosen by the build (espeak-ng on Linux).
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual std::vector<Text> VoiceDescriptions() = 0;
    // index into VoiceDescriptions(); returns false when the platform refuses the voice.
    virtual bool SelectVoice(std::size_t index) = 0;
    // Already checked: -10..10 and 0..100.
    virtual void SetRate(int rate) = 0;
    virtual void SetVolume(int volume) = 0;

    // Queues the text for playback with the voice, rate and volume in force now, and returns at
    // once: the audio output is the engine's own business, never waited on by the caller. False
    // when the engine is stopping.
    virtual bool Speak(const Text& text) = 0;
    // Renders the text with the voice, rate and volume in force now; false when the file could
    // not be created. An existing file survives a failure.
    virtual bool SpeakToFile(const Text& text, const Text& fileName) = 0;
};

// The build's engine, or nullptr when the platform has none (no data, no service, no memory).
std::unique_ptr<SpeechEngine> CreateSpeechEngine();
