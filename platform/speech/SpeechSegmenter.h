#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Which voice a segment wants: Han text may need another voice than the rest (see EspeakEngine).
enum class SegmentScript { Other, Han };

struct SpeechSegment {
    std::size_t begin = 0; // byte offsets into the text
    std::size_t end = 0;
    SegmentScript script = SegmentScript::Other;
    // The segment ends a clause (punctuation, a line break, or the end of the text), so the
    // engine should close it with a pause; a segment cut inside a clause flows into the next.
    bool pauseAfter = false;

    bool operator==(const SpeechSegment&) const = default;
};

// Cuts a text lazily into the pieces handed to the engine, one at a time, scanning only as far as
// the next piece needs. Pieces are bounded in size, so a text of any length is never copied
// or scanned as a whole before speech starts, and cut preferably after a sentence, else after a
// clause, else at a blank, else between two characters.
//
// With `separateHan`, runs of Han characters and runs of other letters become separate pieces.
// Blanks, punctuation and digits join a neighbouring run so that runs stay long: a stretch of them
// between two runs goes to the run before, except for its tail after the last blank or
// punctuation mark, which goes to the run after ("Hello, 2024年" gives "Hello, " and "2024年",
// so the year is read with the Han run). A piece with no letters at all counts as Han.
class SpeechSegmenter {
public:
    static constexpr std::size_t kMaxSegmentBytes = 8192;

    SpeechSegmenter(std::string_view text, bool separateHan, std::size_t maxSegmentBytes = kMaxSegmentBytes);

    std::optional<SpeechSegment> Next();
    // Continues at `offset`, which must be the start of a character.
    void Seek(std::size_t offset) { position_ = offset < text_.size() ? offset : text_.size(); }
    std::size_t Position() const { return position_; }

private:
    std::string_view text_;
    bool separateHan_;
    std::size_t maxSegmentBytes_;
    std::size_t position_ = 0;
};
