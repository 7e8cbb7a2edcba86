#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The process's libespeak-ng. The library keeps all its state in globals, so one synthesizer at
// a time may use it: Open() fails while another one is open. Every call, Open() included, must
// come from the one thread that owns the synthesizer.
//
// The library is initialised at the first successful Open() and never terminated: libespeak-ng
// 1.51 hangs in espeak_ng_Terminate() once it has been initialised a second time in a process,
// so a later Open() reuses the first initialisation. Its data path is therefore read once.
class EspeakSynthesizer {
public:
    struct Voice {
        std::string name; // the voice's description, as the library gives it (UTF-8)
        std::string identifier; // its file within the data, accepted by the voice selection
    };

    struct Settings {
        std::string voice; // identifier; empty for the library's default voice
        int wordsPerMinute = 175;
        int volume = 100; // the library's scale: 100 is its normal loudness
    };

    struct WordMark {
        std::size_t charIndex; // 0-based, in characters of the text handed to Synthesize()
    };

    // Receives the audio as it is made, with the words that start in it. Returning false stops
    // the synthesis.
    class Sink {
    public:
        virtual bool Consume(std::span<const std::int16_t> samples, std::span<const WordMark> words) = 0;

    protected:
        ~Sink() = default;
    };

    enum class Outcome { Finished, Stopped, Failed };

    // Null when the library's data cannot be loaded or another synthesizer is open.
    static std::unique_ptr<EspeakSynthesizer> Open();
    ~EspeakSynthesizer();
    EspeakSynthesizer(const EspeakSynthesizer&) = delete;
    EspeakSynthesizer& operator=(const EspeakSynthesizer&) = delete;

    int SampleRate() const { return sampleRate_; }
    // The installed voices in the library's listing order, read once at Open().
    const std::vector<Voice>& Voices() const { return voices_; }

    // Speaks a NUL-terminated UTF-8 text as plain text: no markup, no phoneme input.
    // `pauseAfter` closes it with a sentence pause.
    Outcome Synthesize(const char* text, const Settings& settings, bool pauseAfter, Sink& sink);

private:
    EspeakSynthesizer(int sampleRate, std::vector<Voice> voices);
    bool LoadVoice(const std::string& voice);

    int sampleRate_;
    std::vector<Voice> voices_;
    std::string loadedVoice_;
    bool voiceLoaded_ = false;
    std::vector<WordMark> words_;
};
