/*
 * Fills the fixed 80-byte header field by field through HeaderWriter, which writes tags and
 * little-endian integers at a running offset. Both forms write 48 bytes before "fmt ", so the fmt
 * and data chunks sit at the same offsets. The header can therefore be rewritten in place once the
 * data size is known.
 */
#include "platform/speech/WavHeader.h"

#include <cstring>

namespace {
class HeaderWriter {
public:
    explicit HeaderWriter(WavHeader::Bytes& bytes)
        : bytes_(bytes)
    {
    }

    // A tag is a four-character literal; its terminating NUL is not written.
    void Tag(const char (&tag)[5]) { Put(tag, 4); }
    void U16(std::uint16_t value) { Little(value, 2); }
    void U32(std::uint32_t value) { Little(value, 4); }
    void U64(std::uint64_t value) { Little(value, 8); }
    void Zeros(std::size_t count)
    {
        std::memset(bytes_.data() + offset_, 0, count);
        offset_ += count;
    }

private:
    void Put(const char* data, std::size_t count)
    {
        std::memcpy(bytes_.data() + offset_, data, count);
        offset_ += count;
    }
    void Little(std::uint64_t value, std::size_t count)
    {
        // Least significant byte first: 0x12345678 in four bytes gives 78 56 34 12.
        for (std::size_t i = 0; i < count; ++i)
            bytes_[offset_++] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    WavHeader::Bytes& bytes_;
    // Nothing checks bounds; the calls in Build must add up to exactly the 80 bytes of the array.
    std::size_t offset_ = 0;
};

constexpr std::uint32_t kReservedBytes = 28; // a ds64 chunk without a table: three sizes and a count
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
}

WavHeader::Bytes WavHeader::Build(Form form, std::uint32_t sampleRate, std::uint64_t dataBytes)
{
    Bytes bytes {};
    HeaderWriter out(bytes);
    // The RIFF size counts everything after its own field, so 1000 data bytes give 72 + 1000 =
    // 1072.
    const std::uint64_t riffBytes = kSize - 8 + dataBytes;

    if (form == Form::Riff) {
        out.Tag("RIFF");
        out.U32(static_cast<std::uint32_t>(riffBytes));
        out.Tag("WAVE");
        out.Tag("JUNK");
        out.U32(kReservedBytes);
        out.Zeros(kReservedBytes);
    } else {
        out.Tag("RF64");
        // 0xFFFFFFFF here and in the data size tells RF64 readers to take the real sizes from
        // ds64.
        out.U32(0xFFFFFFFF);
        out.Tag("WAVE");
        out.Tag("ds64");
        out.U32(kReservedBytes);
        out.U64(riffBytes);
        out.U64(dataBytes);
        // kBlockAlign is 2, so 1000 data bytes are 500 samples.
        out.U64(dataBytes / kBlockAlign); // sample count
        out.U32(0); // no table of further chunk sizes
    }

    out.Tag("fmt ");
    out.U32(16);
    out.U16(1); // PCM
    out.U16(kChannels);
    out.U32(sampleRate);
    // Byte rate: at 22050 Hz with 2-byte samples, 44100 bytes per second.
    out.U32(sampleRate * kBlockAlign);
    out.U16(kBlockAlign);
    out.U16(kBitsPerSample);

    out.Tag("data");
    out.U32(form == Form::Riff ? static_cast<std::uint32_t>(dataBytes) : 0xFFFFFFFF);
    return bytes;
}
