#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A 16-bit PCM WAV file read whole: RIFF/WAVE or RF64.
class SoundFile {
public:
    // Takes the sizes in the header as they stand.
    static std::optional<SoundFile> Read(const std::string& path);
    // For a file still being recorded, whose header says 0 until the recorder finishes: the
    // audio runs to the end of the file.
    static std::optional<SoundFile> ReadRecording(const std::string& path);

    const std::string& Form() const { return form_; } // "RIFF" or "RF64"
    bool HasChunk(const std::string& id) const;
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    int BitsPerSample() const { return bitsPerSample_; }
    // The size the header gives for the audio (the ds64 one in RF64), or nothing when the
    // recording is open-ended.
    std::optional<std::uint64_t> DeclaredDataBytes() const { return declaredDataBytes_; }
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    double Seconds() const;

private:
    static std::optional<SoundFile> Read(const std::string& path, bool openEnded);

    std::string form_;
    std::vector<std::string> chunks_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int bitsPerSample_ = 0;
    std::optional<std::uint64_t> declaredDataBytes_;
    std::vector<std::int16_t> samples_;
};
