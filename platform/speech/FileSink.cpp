/*
 * Writes each buffer of synthesis to the WAV writer, and stops the synthesis once the stop flag is
 * set or a write fails.
 */
#include "platform/speech/FileSink.h"

#include "platform/speech/WavFileWriter.h"

FileSink::FileSink(WavFileWriter& writer, const std::atomic<bool>& stop)
    : writer_(writer)
    , stop_(stop)
{
}

bool FileSink::Consume(std::span<const std::int16_t> samples, std::span<const EspeakSynthesizer::WordMark>)
{
    return !stop_.load() && writer_.Append(samples);
}
