/*
 * Splits a UTF-8 text into size-bounded pieces for the speech engine, one per call to Next(),
 * which resumes at position_. Next decodes one character at a time and sorts each into Han, other
 * letter or neutral with the predicates above. It remembers the latest end offsets after a
 * sentence end, a clause end and a blank, and cuts at the best of them when the next character
 * would pass the byte limit. With separateHan it also cuts where the script changes. EndsClause
 * then rescans the finished piece to decide whether a pause follows it.
 */
#include "platform/speech/SpeechSegmenter.h"

#include "platform/speech/Utf8.h"

#include <algorithm>

namespace {
enum class CharClass { Han, Letter, Neutral };

bool IsHan(char32_t c)
{
    // U+3007 lies inside 0x3000-0x303F, which IsPunctuation treats as punctuation, so that
    // function excludes it; Classify tests punctuation before Han.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3134F) || c == 0x3007;
}

bool IsBlank(char32_t c)
{
    // The range '\t'..'\r' makes line breaks blanks too; Next tests sentence ends and line breaks
    // before blanks, so a line break records afterSentence, not afterBlank.
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0xFEFF;
}

bool IsLineBreak(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

bool IsDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool IsSentenceEnd(char32_t c)
{
    return c == '.' || c == '!' || c == '?' || c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0x2026
        || c == 0xFF0E || c == 0xFF61;
}

bool IsClauseEnd(char32_t c)
{
    return c == ',' || c == ';' || c == ':' || c == 0xFF0C || c == 0xFF1B || c == 0xFF1A || c == 0x3001
        || c == 0xFF64;
}

// Punctuation and symbols that carry no script of their own.
bool IsPunctuation(char32_t c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~')
        || (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7
        || (c >= 0x2010 && c <= 0x205E) || (c >= 0x3000 && c <= 0x303F && c != 0x3007)
        || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40)
        || (c >= 0xFF5B && c <= 0xFF65) || c == 0xFFFD;
}

CharClass Classify(const utf8::DecodedChar& c)
{
    // Neutral characters never start or change a run, so invalid bytes, blanks, digits and
    // punctuation never cause a script cut.
    if (!c.valid || IsBlank(c.code) || IsDigit(c.code) || IsPunctuation(c.code))
        return CharClass::Neutral;
    return IsHan(c.code) ? CharClass::Han : CharClass::Letter;
}

// Whether a piece that ends at `end` closes a clause: its last character that is not a blank is
// punctuation that ends one, or a line break comes after that character.
bool EndsClause(std::string_view text, std::size_t begin, std::size_t end)
{
    std::size_t offset = begin;
    bool closed = false;
    while (offset < end) {
        const utf8::DecodedChar c = utf8::Decode(text, offset);
        // closed is recomputed at every non-blank character, so only the last one counts, while
        // blanks leave it alone: "Hi.\n " stays closed, but "Hi. x" ends open, and an invalid byte
        // at the end opens it.
        if (c.valid && IsLineBreak(c.code))
            closed = true;
        else if (!c.valid || !IsBlank(c.code))
            closed = c.valid && (IsSentenceEnd(c.code) || IsClauseEnd(c.code));
        offset += c.length;
    }
    return closed;
}
}

// The limit is never below 4, the longest UTF-8 sequence, so a whole character always fits.
SpeechSegmenter::SpeechSegmenter(std::string_view text, bool separateHan, std::size_t maxSegmentBytes)
    : text_(text)
    , separateHan_(separateHan)
    , maxSegmentBytes_(std::max<std::size_t>(maxSegmentBytes, 4))
{
}

std::optional<SpeechSegment> SpeechSegmenter::Next()
{
    // Once position_ reaches the end every call returns nothing, until Seek moves it back.
    if (position_ >= text_.size())
        return std::nullopt;

    const std::size_t begin = position_;
    const std::size_t limit = begin + maxSegmentBytes_;
    std::optional<CharClass> run;
    std::size_t runStart = 0; // where the run's first letter is
    std::size_t neutralStart = std::string_view::npos; // start of the current stretch without letters
    std::size_t afterSeparator = std::string_view::npos; // end of that stretch's last blank or mark
    std::size_t afterSentence = 0, afterClause = 0, afterBlank = 0;
    std::size_t end = text_.size();

    std::size_t offset = begin;
    while (offset < text_.size()) {
        const utf8::DecodedChar c = utf8::Decode(text_, offset);
        // The test offset > begin lets the first character through whatever its size, so each call
        // advances by at least one unit.
        if (offset + c.length > limit && offset > begin) {
            // Too long: cut at the best place seen so far.
            end = afterSentence ? afterSentence : afterClause ? afterClause : afterBlank ? afterBlank : offset;
            break;
        }
        const CharClass cls = Classify(c);
        if (cls == CharClass::Neutral) {
            if (neutralStart == std::string_view::npos) {
                // A new neutral stretch drops any separator position from an earlier stretch.
                neutralStart = offset;
                afterSeparator = std::string_view::npos;
            }
            // Digits leave afterSeparator where it was, so digits after the last separator are not
            // counted into the earlier piece.
            if (!c.valid || !IsDigit(c.code))
                afterSeparator = offset + c.length;
        } else {
            // If the stretch held only digits, afterSeparator is npos and the whole stretch stays
            // with the earlier run: "Hello2024年" cuts just before 年.
            if (separateHan_ && run && *run != cls) {
                if (neutralStart == std::string_view::npos)
                    end = offset;
                else
                    end = afterSeparator == std::string_view::npos ? offset : afterSeparator;
                break;
            }
            if (!run)
                runStart = offset;
            run = cls;
            // A letter ends the neutral stretch, so separators seen before it no longer decide a
            // script cut.
            neutralStart = std::string_view::npos;
        }
        const std::size_t next = offset + c.length;
        if (c.valid) {
            // A line break counts as a sentence end, the most preferred place for a size cut.
            if (IsSentenceEnd(c.code) || IsLineBreak(c.code))
                afterSentence = next;
            else if (IsClauseEnd(c.code))
                afterClause = next;
            else if (IsBlank(c.code))
                afterBlank = next;
        }
        offset = next;
    }

    // A cut for size may fall before the run's first letter: then the piece has no letters.
    if (run && runStart >= end)
        run.reset();
    position_ = end;
    SpeechSegment segment;
    segment.begin = begin;
    segment.end = end;
    segment.script = (!run || *run == CharClass::Han) ? SegmentScript::Han : SegmentScript::Other;
    if (!separateHan_)
        segment.script = SegmentScript::Other;
    // The last piece always pauses; any other piece pauses only if EndsClause finds it closed, so
    // a size cut inside a clause runs on into the next piece.
    segment.pauseAfter = end == text_.size() || EndsClause(text_, begin, end);
    return segment;
}
