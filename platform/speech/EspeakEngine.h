#pragma once

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechPieces.h"
#include "platform/speech/Utterance.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class MandarinReader;
class PulseAudioOutput;
class WavFileWriter;

// The speech engine over libespeak-ng, playing through PulseAudio.
//
// One worker thread, owned by the engine and joined by its destructor, makes every call into the
// library and every call to the sound server; the other members may be called from any thread,
// only hand work over and never wait on the server. The worker synthesises in pieces of at most a
// few kilobytes (SpeechSegmenter) and streams each piece's audio to the sound server or the file
// as it is made, so speech starts as soon for a long text as for a short one and memory stays
// bounded. Each job carries the voice, rate and volume in force when it was handed over.
//
// Chinese: in libespeak-ng 1.51 the Mandarin voices read Han text one character at a time with
// each character's first reading, and digits as quantities. With a Mandarin voice the text goes
// through the Mandarin reader (platform/mandarin), which turns it into pinyin with tone numbers,
// spoken by "Chinese (Mandarin, latin as Pinyin)" (which reads such pinyin exactly), and Latin
// runs, spoken by an English voice with "Chinese (Mandarin, latin as English)" and by the pinyin
// voice itself with the pinyin voice. The Cantonese voices read Han themselves; the reader only
// writes their numbers and signs out in Han characters. The reader's lexicon is loaded the first
// time a Chinese voice speaks (a few milliseconds), so start-up does not pay for it. Without the
// lexicon, runs of Han characters are spoken by the pinyin voice as they stand.
//
// A long text goes into a file on every core: helper processes render parts of it beside the
// worker (PartedRender).
//
// A file job handed over while speech plays gets the worker within a few milliseconds: the speech
// pauses, the file is rendered, and the speech then goes on from the last word it had begun, so no
// text is lost; the listener hears a pause (and the word's start again).
class EspeakEngine final : public SpeechEngine {
public:
    // Null when the library cannot be loaded (no data) or another engine holds it.
    static std::unique_ptr<EspeakEngine> Start();
    ~EspeakEngine() override;

    std::vector<Text> VoiceDescriptions() override;
    bool SelectVoice(std::size_t index) override;
    void SetRate(int rate) override;
    void SetVolume(int volume) override;
    bool Speak(const Text& text) override;
    bool SpeakToFile(const Text& text, const Text& fileName) override;

private:
    struct SpeechJob {
        // Shared by queued jobs of the same text (see Speak).
        std::shared_ptr<const Text> text;
        Utterance utterance;
        std::size_t resumeAt = 0; // byte offset where speaking continues
        bool reconnected = false; // it has lost a connection once and been given a new one
    };
    struct FileJob {
        const Text& text;
        Utterance utterance;
        WavFileWriter& writer;
        bool done = false;
        bool ok = false;
    };
    enum class PlayResult { Finished, Paused, Reconnect, OutputLost, Stopped };

    EspeakEngine() = default;
    // -10..10 to the library's words per minute: 0 is its normal 175, +10 three times as fast
    // (525; above 450 the library speeds the sound up itself), -10 its slowest, 80 (2.2 times
    // as slow; it treats anything lower as 80). Geometric in between, so each step changes the
    // duration by the same factor on each side.
    static int WordsPerMinute(int rate);
    Utterance CurrentUtterance() const; // with mutex_ held
    void CallWorkerBack(); // with mutex_ held

    // The worker's side.
    void Run(std::promise<bool> started);
    void LearnVoices(const EspeakSynthesizer& synthesizer);
    PlayResult Play(EspeakSynthesizer& synthesizer, SpeechJob& job);
    bool Render(EspeakSynthesizer& synthesizer, const FileJob& job);
    bool OpenOutput();
    void CloseOutput();
    const MandarinReader* ReaderFor(const VoicePlan& plan);

    // Fixed once the worker has started.
    std::vector<Text> descriptions_;
    std::vector<VoicePlan> plans_;
    int sampleRate_ = 0;

    // The worker's own.
    std::unique_ptr<MandarinReader> reader_;
    std::filesystem::path lexicon_; // reader_'s file
    bool readerTried_ = false;
    std::optional<std::filesystem::path> renderHelper_; // found at the first render
    bool renderHelperSought_ = false;

    // The hand-over state, guarded by mutex_; every change is announced on changed_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::size_t> voice_;
    int wordsPerMinute_ = 175;
    int volume_ = 100;
    std::deque<SpeechJob> speech_;
    FileJob* file_ = nullptr;
    bool stopping_ = false;
    // Made, replaced and dropped by the worker alone, under the mutex; the worker uses it without
    // the mutex, the other threads only to wake it (CallWorkerBack).
    std::unique_ptr<PulseAudioOutput> output_;

    // Set, under the mutex, when the worker must come back to the hand-over state (a file job is
    // waiting, or the engine stops); cleared by the worker, under the mutex, when it takes its next
    // job. The synthesis callbacks and the sound output's waits read it without the mutex.
    std::atomic<bool> interrupt_ { false };

    std::thread worker_; // last, so that it starts after and stops before everything else
};
