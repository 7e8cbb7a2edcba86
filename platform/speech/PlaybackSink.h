#pragma once

#include "platform/speech/EspeakSynthesizer.h"

#include <atomic>

class PulseAudioOutput;

// Plays one piece of synthesis as it is made. It stops the synthesis when the engine calls its
// worker back (the output's wait is ended then too) or when the connection is lost. It remembers
// the last word whose sound has begun to play, where interrupted speech resumes without losing a
// word.
class PlaybackSink final : public EspeakSynthesizer::Sink {
public:
    PlaybackSink(PulseAudioOutput& output, const std::atomic<bool>& interrupt);

    bool Consume(
        std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark> words) override;

    bool OutputLost() const { return outputLost_; }
    // 0-based, in characters of the piece; 0 until a word has been heard.
    std::size_t ResumeChar() const { return resumeChar_; }

private:
    PulseAudioOutput& output_;
    const std::atomic<bool>& interrupt_;
    bool outputLost_ = false;
    std::size_t resumeChar_ = 0;
};
