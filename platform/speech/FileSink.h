#pragma once

#include "platform/speech/EspeakSynthesizer.h"

#include <atomic>

class WavFileWriter;

// Writes synthesis into a WAV file as it is made; stops it when the engine stops or a write fails.
class FileSink final : public EspeakSynthesizer::Sink {
public:
    FileSink(WavFileWriter& writer, const std::atomic<bool>& stop);

    bool Consume(
        std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark> words) override;

private:
    WavFileWriter& writer_;
    const std::atomic<bool>& stop_;
};
