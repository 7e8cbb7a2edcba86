#pragma once

#include "platform/speech/Utterance.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class EspeakSynthesizer;
class MandarinReader;
class WavFileWriter;

// Renders a text into a WAV file on every core. libespeak-ng keeps its state in globals, so a
// second synthesis needs a second process: the text is cut where one segment of SpeechPieces ends
// and the next begins, this process says the first part, and render helpers (RenderHelper) say
// the others at the same time, each into an unnamed file beside the target. Their files are then
// appended in order. A piece's audio depends only on the piece, so the file's samples are those
// that one process saying the whole text writes.
//
// A helper that cannot start, crashes or is killed leaves its part to this process, which says it
// after the parts before it; a disk that refuses a helper's samples fails the render, as it would
// fail this process. Space: the parts' files together hold what the file will hold, and each is
// freed once appended, so the target's disk needs at most the file's size and one part.
class PartedRender {
public:
    // A helper costs some 15 ms to start, so that two parts beat one process from texts of about
    // 500 bytes on (bench/RESULTS.md); four times that leaves room for a busy machine.
    static constexpr std::size_t kMinPartBytes = 1024;

    // One part per core this process may run on, none shorter than kMinPartBytes.
    static std::size_t PartsFor(std::size_t textBytes);

    // `lexicon` is the file `reader` was opened from; empty with no reader.
    PartedRender(EspeakSynthesizer& synthesizer, std::string_view text, const Utterance& utterance,
        const MandarinReader* reader, std::filesystem::path lexicon);

    // Renders the text cut at `cuts` (SpeechPieces::Cuts) into `writer`, with `helper` as the
    // helpers' executable (none: every part here). False when `stop` was set or a write failed;
    // no helper is left running either way.
    bool Render(const std::vector<std::size_t>& cuts, const std::optional<std::filesystem::path>& helper,
        WavFileWriter& writer, const std::atomic<bool>& stop);

    // How many parts of the last Render() came from helpers.
    std::size_t PartsByHelpers() const { return partsByHelpers_; }

private:
    EspeakSynthesizer& synthesizer_;
    std::string_view text_;
    const Utterance& utterance_;
    const MandarinReader* reader_;
    std::filesystem::path lexicon_;
    std::size_t partsByHelpers_ = 0;
};
