#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The header of a 16-bit mono PCM WAV file, in one of two forms of the same size, so that the
// form can be chosen when the amount of audio is known, after it has been written:
//
//   RIFF/WAVE: "RIFF" size "WAVE", a "JUNK" chunk that reserves room, "fmt ", "data" size.
//   RF64 (EBU Tech 3306), for audio past the 32-bit sizes: "RF64" -1 "WAVE", the reserved room
//   now a "ds64" chunk with the 64-bit sizes, "fmt ", "data" -1.
//
// Readers that do not know RF64 still read an ordinary file, which skips the JUNK chunk.
class WavHeader {
public:
    enum class Form { Riff, Rf64 };
    using Bytes = std::array<std::uint8_t, 80>;

    static constexpr std::size_t kSize = std::tuple_size_v<Bytes>;
    // The most audio whose sizes still fit the 32-bit fields (RIFF size = 72 + data), rounded
    // down to whole samples.
    static constexpr std::uint64_t kMaxRiffDataBytes = (0xFFFFFFFFull - 72) & ~std::uint64_t { 1 };

    static Form FormFor(std::uint64_t dataBytes) { return dataBytes <= kMaxRiffDataBytes ? Form::Riff : Form::Rf64; }
    static Bytes Build(std::uint32_t sampleRate, std::uint64_t dataBytes) { return Build(FormFor(dataBytes), sampleRate, dataBytes); }
    static Bytes Build(Form form, std::uint32_t sampleRate, std::uint64_t dataBytes);
};
