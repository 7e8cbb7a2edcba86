/*
 * Loads a whole WAV file into memory and walks its chunks from byte 12, noting each id, taking the
 * 64-bit data size from ds64 and the format from fmt, and stopping at the first data chunk, whose
 * 16-bit little-endian samples become the result. Read and ReadRecording differ only in whether a
 * data size of 0 or 0xFFFFFFFF is believed.
 */
#include "tests/support/SoundFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {
// Assembles count bytes at offset into an unsigned value, lowest byte first.
std::uint64_t Little(const std::vector<char>& bytes, std::size_t offset, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}
}

std::optional<SoundFile> SoundFile::Read(const std::string& path)
{
    return Read(path, false);
}

std::optional<SoundFile> SoundFile::ReadRecording(const std::string& path)
{
    return Read(path, true);
}

std::optional<SoundFile> SoundFile::Read(const std::string& path, bool openEnded)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12)
        return std::nullopt;

    SoundFile file;
    file.form_.assign(bytes.data(), 4);
    if ((file.form_ != "RIFF" && file.form_ != "RF64") || std::string(bytes.data() + 8, 4) != "WAVE")
        return std::nullopt;

    std::optional<std::uint64_t> ds64DataBytes;
    bool haveFormat = false;
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::string id(bytes.data() + offset, 4);
        const std::uint64_t size = Little(bytes, offset + 4, 4);
        const std::size_t body = offset + 8;
        file.chunks_.push_back(id);
        if (id == "ds64" && body + 16 <= bytes.size()) {
            ds64DataBytes = Little(bytes, body + 8, 8);
        } else if (id == "fmt " && body + 16 <= bytes.size()) {
            const auto tag = Little(bytes, body, 2);
            file.channels_ = static_cast<int>(Little(bytes, body + 2, 2));
            file.sampleRate_ = static_cast<int>(Little(bytes, body + 4, 4));
            file.bitsPerSample_ = static_cast<int>(Little(bytes, body + 14, 2));
            // Only PCM (tag 1) or extensible (0xFFFE) at 16 bits counts; a data chunk without such
            // a fmt before it fails the read.
            haveFormat = (tag == 1 || tag == 0xFFFE) && file.bitsPerSample_ == 16;
        } else if (id == "data") {
            if (!haveFormat)
                return std::nullopt;
            std::uint64_t dataBytes = bytes.size() - body;
            // In RF64 a 32-bit size of 0xFFFFFFFF defers to ds64; in an open-ended read 0 and
            // 0xFFFFFFFF leave the size unset, so the samples run to the end of the file.
            if (file.form_ == "RF64" && size == 0xFFFFFFFF && ds64DataBytes)
                file.declaredDataBytes_ = *ds64DataBytes;
            else if (!openEnded || (size != 0 && size != 0xFFFFFFFF))
                file.declaredDataBytes_ = size;
            if (file.declaredDataBytes_)
                dataBytes = std::min(dataBytes, *file.declaredDataBytes_);
            // A declared size beyond the bytes present is cut to what is there, and an odd byte
            // count drops its last byte.
            file.samples_.resize(static_cast<std::size_t>(dataBytes / 2));
            for (std::size_t i = 0; i < file.samples_.size(); ++i)
                file.samples_[i] = static_cast<std::int16_t>(Little(bytes, body + 2 * i, 2));
            return file;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        offset = body + static_cast<std::size_t>(size) + (size & 1);
    }
    return std::nullopt;
}

bool SoundFile::HasChunk(const std::string& id) const
{
    return std::find(chunks_.begin(), chunks_.end(), id) != chunks_.end();
}

double SoundFile::Seconds() const
{
    return sampleRate_ > 0 && channels_ > 0 ? double(samples_.size()) / channels_ / sampleRate_ : 0.0;
}
