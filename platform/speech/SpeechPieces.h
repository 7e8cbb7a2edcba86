#pragma once

#include "platform/speech/SpeechSegmenter.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MandarinReader;
struct ReadingRun;

// How the library is to read a voice's texts.
struct VoicePlan {
    enum class Reading {
        // The text as it stands, with the voice itself.
        AsWritten,
        // Runs of Han characters with `chineseVoice`, the rest with the voice itself: the Mandarin
        // voice's own reading of Han is broken in libespeak-ng 1.51, the pinyin voice's is not.
        HanApart,
        // Through the Mandarin reader: pinyin runs with `chineseVoice`, Latin runs with
        // `latinVoice`, as the reader spells them; or, with `latinAsWritten`, only runs of Han
        // characters go through the reader and the rest is read as written.
        Mandarin,
        // The voice reads Han itself; numbers, dates and signs are written out in Han characters
        // first (the library reads "%" in English and drops "-" and "℃").
        Cantonese,
    };

    std::string voice; // library identifier; empty for its default
    Reading reading = Reading::AsWritten;
    std::string chineseVoice;
    std::string latinVoice;
    bool latinAsWritten = false;
};

// One call's worth of text for the library.
struct SpeechPiece {
    std::string text; // well-formed UTF-8 without NUL
    std::string voice;
    bool pauseAfter = false; // closes a clause: the library ends it with a pause
    std::size_t sourceBegin = 0; // the bytes of the original text that it says
    std::size_t sourceEnd = 0;
    // The text is those bytes as they stand (sanitised), so the library's word positions in it
    // are positions in the original; otherwise only sourceBegin is a place to resume at.
    bool wordsMapToSource = false;
};

// Turns a text, from a byte offset on, into the pieces handed to the library one by one, lazily:
// the text is cut into pieces of a few kilobytes (SpeechSegmenter), and each piece is read as the
// voice's plan says. Playing and rendering draw their pieces from here alike.
//
// A piece depends only on the text from where its segment begins, so a text cut where one segment
// ends and the next begins (Cuts) gives, part by part, exactly the pieces that it gives whole.
class SpeechPieces {
public:
    // The pieces of the segments that begin in [from, to). `reader` may be null; a plan that needs
    // it then falls back to HanApart or AsWritten.
    SpeechPieces(std::string_view text, std::size_t from, std::size_t to, const VoicePlan& plan,
        const MandarinReader* reader);

    // Where to cut the text into at most `parts` parts of about equal length: the segment
    // boundaries nearest to each share, in order, without 0 and the text's end.
    static std::vector<std::size_t> Cuts(
        std::string_view text, std::size_t parts, const VoicePlan& plan, const MandarinReader* reader);

    std::optional<SpeechPiece> Next();

private:
    void Queue(const SpeechSegment& segment);
    SpeechPiece FromRun(
        const ReadingRun& run, std::size_t segmentBegin, bool lastOfSegment, bool segmentPauses) const;
    SpeechPiece AsWritten(
        std::size_t begin, std::size_t end, const std::string& voice, bool pauseAfter) const;

    std::string_view text_;
    const VoicePlan& plan_;
    VoicePlan::Reading reading_;
    const MandarinReader* reader_;
    SpeechSegmenter segmenter_;
    std::size_t to_;
    std::deque<SpeechPiece> queued_;
};
