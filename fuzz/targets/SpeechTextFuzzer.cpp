// The text on its way to the speech engine: SpeechSegmenter cuts it into pieces and utf8 repairs
// each piece, exactly as EspeakEngine does before a piece reaches espeak-ng. The library itself is
// not called here (speech_engine does that, far more slowly). Input: a flags byte (bit 0: separate
// Han runs, as for the Mandarin voice), the piece size limit (0: the engine's own), the piece at which
// speech is interrupted (0xFF: none), the character index of the last word heard there, then the text.
// Checked:
// - the pieces tile the text in order, without loss, overlap or empty piece, each within the size
//   limit and cut only between characters of the model's reading (support/EngineTextModel);
// - each piece handed on is valid UTF-8 without NUL (so its C string is the whole piece), has one
//   character per unit of the original piece (the engine's positions map back), and is the original
//   byte for byte except that each invalid unit became U+FFFD: markup such as "<break/>" or "[[a]]"
//   is passed on as the characters it is, never dropped, rewritten or completed;
// - the pieces together are the repaired text;
// - with Han runs separated, no piece mixes ASCII letters with CJK ideographs, and a piece of ASCII
//   blanks, digits and punctuation only counts as Han;
// - a long stretch is cut after its last sentence end, else clause end, else blank (exactly, where the
//   stretch is ASCII); a pause follows the last piece and every piece that closes a clause;
// - speech interrupted after a word and resumed at the position the engine reports continues at a
//   character boundary within that piece, and what is spoken then completes the text.
#include "platform/speech/SpeechSegmenter.h"
#include "platform/speech/Utf8.h"
#include "support/EngineTextModel.h"
#include "support/FuzzCheck.h"
#include "support/Utf8Validation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr unsigned char kNoInterruption = 0xFF;

bool IsAsciiBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsAsciiSentenceEnd(unsigned char c)
{
    return c == '.' || c == '!' || c == '?' || c == '\n' || c == '\r';
}

bool IsAsciiClauseEnd(unsigned char c)
{
    return c == ',' || c == ';' || c == ':';
}

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ASCII that carries no script: NUL (read as U+FFFD), blanks, digits and punctuation.
bool IsAsciiNeutral(unsigned char c)
{
    return c == 0 || IsAsciiBlank(c) || (c >= '!' && c <= '@') || (c >= '[' && c <= '`')
        || (c >= '{' && c <= '~');
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A CJK Unified Ideograph (U+4E00..U+9FFF): three bytes E4 B8 80 .. E9 BF BF.
bool HasCjkIdeograph(std::string_view text)
{
    for (std::size_t pos = 0; pos + 3 <= text.size(); ++pos) {
        if (Utf8CharacterLength(text, pos) != 3)
            continue;
        const auto lead = static_cast<unsigned char>(text[pos]);
        const auto second = static_cast<unsigned char>(text[pos + 1]);
        if ((lead == 0xE4 && second >= 0xB8) || (lead >= 0xE5 && lead <= 0xE9))
            return true;
    }
    return false;
}

// Where the segmenter must cut an ASCII stretch that does not fit: after its last sentence end, else
// its last clause end, else its last blank, else at the limit.
std::size_t AsciiCut(std::string_view window, std::size_t begin)
{
    for (const auto isMark : { IsAsciiSentenceEnd, IsAsciiClauseEnd, IsAsciiBlank }) {
        for (std::size_t i = window.size(); i-- > 0;) {
            if (isMark(static_cast<unsigned char>(window[i])))
                return begin + i + 1;
        }
    }
    return begin + window.size();
}

// Whether an ASCII piece closes a clause: its last byte that is not a blank is a sentence or clause
// end, or a line break follows that byte.
bool AsciiClosesClause(std::string_view piece)
{
    for (std::size_t i = piece.size(); i-- > 0;) {
        const auto c = static_cast<unsigned char>(piece[i]);
        if (c == '\n' || c == '\r')
            return true;
        if (!IsAsciiBlank(c))
            return IsAsciiSentenceEnd(c) || IsAsciiClauseEnd(c);
    }
    return false;
}

struct Walk {
    std::string_view text;
    std::vector<std::size_t> boundaries; // the model's unit boundaries
    bool separateHan;
    std::size_t limit; // the piece size limit in force

    bool IsBoundary(std::size_t offset) const
    {
        return std::binary_search(boundaries.begin(), boundaries.end(), offset);
    }

    std::size_t UnitsBetween(std::size_t begin, std::size_t end) const
    {
        return static_cast<std::size_t>(std::lower_bound(boundaries.begin(), boundaries.end(), end)
            - std::lower_bound(boundaries.begin(), boundaries.end(), begin));
    }

    // Checks one segment that starts at `expectedBegin`; returns the piece handed to the engine.
    std::string Check(const SpeechSegment& segment, std::size_t expectedBegin, std::string_view context) const
    {
        const std::string_view original = segment.end >= segment.begin && segment.end <= text.size()
            ? text.substr(segment.begin, segment.end - segment.begin)
            : std::string_view();
        const std::initializer_list<FuzzValue> shown
            = { { "text", text }, { "piece", original }, { "at", context } };
        FuzzCheck(segment.begin == expectedBegin, "pieces follow each other without gap or overlap", shown);
        FuzzCheck(segment.end > segment.begin && segment.end <= text.size(),
            "a piece is non-empty and in the text", shown);
        FuzzCheck(segment.end - segment.begin <= limit, "a piece stays within the size limit", shown);
        FuzzCheck(IsBoundary(segment.end), "a piece ends between two characters", shown);

        std::string piece;
        utf8::AppendSanitized(piece, original);
        const std::initializer_list<FuzzValue> shownPiece
            = { { "text", text }, { "piece", original }, { "handed on", piece }, { "at", context } };
        FuzzCheck(IsValidUtf8(piece) && piece.find('\0') == std::string::npos,
            "the engine is handed valid UTF-8 without NUL", shownPiece);
        FuzzCheck(piece == engine_text::Repaired(original),
            "the engine gets the piece as it is, each invalid unit as U+FFFD", shownPiece);
        const std::size_t units = UnitsBetween(segment.begin, segment.end);
        FuzzCheck(CountCodePoints(piece) == units, "one character handed on for each unit of the piece",
            shownPiece);
        FuzzCheck(utf8::ByteOffsetOfChar(original, units) == original.size(),
            "the character after the last maps to the piece's end", shownPiece);

        if (segment.end == text.size())
            FuzzCheck(segment.pauseAfter, "a pause follows the last piece", shown);
        else if (IsAscii(original))
            FuzzCheck(segment.pauseAfter == AsciiClosesClause(original),
                "a pause follows exactly a closed clause", shown);

        if (!separateHan) {
            FuzzCheck(
                segment.script == SegmentScript::Other, "without Han separation every piece is Other", shown);
            CheckCut(segment, shown);
        } else {
            const bool letters = std::any_of(original.begin(), original.end(),
                [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); });
            const bool han = HasCjkIdeograph(original);
            FuzzCheck(!(letters && han), "Latin letters and Han characters go to separate pieces", shown);
            if (letters)
                FuzzCheck(
                    segment.script == SegmentScript::Other, "a piece with Latin letters is Other", shown);
            if (han)
                FuzzCheck(segment.script == SegmentScript::Han, "a piece with Han characters is Han", shown);
            const bool neutral = std::all_of(original.begin(), original.end(),
                [](char c) { return IsAsciiNeutral(static_cast<unsigned char>(c)); });
            if (neutral)
                FuzzCheck(
                    segment.script == SegmentScript::Han, "a piece without letters counts as Han", shown);
        }
        return piece;
    }

    // Without Han separation, only the size limit ends a piece before the text's end.
    void CheckCut(const SpeechSegment& segment, std::initializer_list<FuzzValue> shown) const
    {
        if (text.size() - segment.begin <= limit) {
            FuzzCheck(segment.end == text.size(), "a rest that fits is one piece", shown);
            return;
        }
        // The units that fit entirely within the limit.
        const auto firstOut = std::upper_bound(boundaries.begin(), boundaries.end(), segment.begin + limit);
        const std::size_t fits = *(firstOut - 1);
        const std::string_view window = text.substr(segment.begin, fits - segment.begin);
        if (IsAscii(window)) {
            FuzzCheck(segment.end == AsciiCut(window, segment.begin),
                "a long stretch is cut after its last sentence end, clause end or blank", shown);
            return;
        }
        std::size_t afterSentence = 0;
        for (std::size_t i = 0; i < window.size(); ++i) {
            if (IsAsciiSentenceEnd(static_cast<unsigned char>(window[i])))
                afterSentence = segment.begin + i + 1;
        }
        FuzzCheck(segment.end >= afterSentence, "a long stretch is cut no earlier than its last sentence end",
            shown);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderBytes)
        return 0;
    const bool separateHan = (data[0] & 1) != 0;
    const std::size_t requestedLimit = data[1] == 0 ? SpeechSegmenter::kMaxSegmentBytes : data[1];
    const unsigned char interruptedPiece = data[2];
    const std::size_t heardChar = data[3];
    const std::string_view text(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);

    const Walk walk { text, engine_text::UnitBoundaries(text), separateHan,
        std::max<std::size_t>(requestedLimit, 4) };
    const std::string repaired = engine_text::Repaired(text);

    // The whole text, as it is spoken or rendered into a file.
    {
        SpeechSegmenter segmenter(text, separateHan, requestedLimit);
        std::string handedOn;
        std::size_t position = 0;
        std::size_t pieces = 0;
        while (const std::optional<SpeechSegment> segment = segmenter.Next()) {
            FuzzCheck(++pieces <= text.size(), "the segmenter comes to an end", { { "text", text } });
            handedOn += walk.Check(*segment, position, "whole text");
            position = segment->end;
        }
        FuzzCheck(position == text.size(), "the pieces reach the text's end", { { "text", text } });
        FuzzCheck(handedOn == repaired, "the pieces together are the repaired text",
            { { "text", text }, { "handed on", handedOn }, { "repaired", repaired } });
    }

    // Speech interrupted within a piece and resumed where the engine's last word began.
    if (interruptedPiece == kNoInterruption)
        return 0;
    SpeechSegmenter segmenter(text, separateHan, requestedLimit);
    std::size_t position = 0;
    std::size_t resumeAt = 0;
    for (unsigned piece = 0;; ++piece) {
        const std::optional<SpeechSegment> segment = segmenter.Next();
        if (!segment)
            return 0; // the text ended before the interruption
        walk.Check(*segment, position, "before the interruption");
        position = segment->end;
        if (piece == interruptedPiece) {
            const std::string_view original = text.substr(segment->begin, segment->end - segment->begin);
            resumeAt = segment->begin + utf8::ByteOffsetOfChar(original, heardChar);
            const std::initializer_list<FuzzValue> shown = { { "text", text }, { "piece", original } };
            FuzzCheck(resumeAt >= segment->begin && resumeAt <= segment->end && walk.IsBoundary(resumeAt),
                "speech resumes at a character boundary of the interrupted piece", shown);
            FuzzCheck(walk.UnitsBetween(segment->begin, resumeAt)
                    == std::min(heardChar, walk.UnitsBetween(segment->begin, segment->end)),
                "speech resumes at the character the engine reported", shown);
            segmenter.Seek(resumeAt);
            position = resumeAt;
            break;
        }
    }
    std::string rest;
    while (const std::optional<SpeechSegment> segment = segmenter.Next()) {
        rest += walk.Check(*segment, position, "after the interruption");
        position = segment->end;
    }
    FuzzCheck(position == text.size(), "resumed speech reaches the text's end", { { "text", text } });
    const std::string spoken = engine_text::Repaired(text.substr(0, resumeAt)) + rest;
    FuzzCheck(spoken == repaired, "what was heard and what follows the resumption make up the text",
        { { "text", text }, { "spoken", spoken }, { "repaired", repaired } });
    return 0;
}
