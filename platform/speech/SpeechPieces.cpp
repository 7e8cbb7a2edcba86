/*
 * Produces the library's pieces lazily. The segmenter yields segments, Queue turns each into
 * pieces by the effective reading, and Next hands them out from a queue. Only pieces copied from
 * the source map the library's word positions back into it. Cuts runs the same segmentation to
 * find where to split a text.
 */
#include "platform/speech/SpeechPieces.h"

#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/Utf8.h"

namespace {
// Mandarin reads the digit 1 of a telephone number as 幺; Cantonese keeps 一.
constexpr std::string_view kMandarinPhoneOne = "幺";
constexpr std::string_view kOne = "一";

// Without a reader, Mandarin falls back to reading Han apart and Cantonese to the text as written.
VoicePlan::Reading EffectiveReading(VoicePlan::Reading reading, const MandarinReader* reader)
{
    if (reader)
        return reading;
    switch (reading) {
    case VoicePlan::Reading::Mandarin:
        return VoicePlan::Reading::HanApart;
    case VoicePlan::Reading::Cantonese:
        return VoicePlan::Reading::AsWritten;
    default:
        return reading;
    }
}

bool EndsClause(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last != std::string_view::npos
        && std::string_view(",.?!;:").find(text[last]) != std::string_view::npos;
}

// Han apart from the rest, in pieces of their own.
bool SeparatesHan(VoicePlan::Reading reading, const VoicePlan& plan)
{
    // Mandarin with latinAsWritten needs Han parted from Latin, so that Queue can send the Latin
    // segments past the reader.
    return reading == VoicePlan::Reading::HanApart
        || (reading == VoicePlan::Reading::Mandarin && plan.latinAsWritten);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so replacing "a" by "aa" in "aba" gives "aabaa",
    // not an endless loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}

SpeechPieces::SpeechPieces(std::string_view text, std::size_t from, std::size_t to, const VoicePlan& plan,
    const MandarinReader* reader)
    : text_(text)
    , plan_(plan)
    , reading_(EffectiveReading(plan.reading, reader))
    , reader_(reader)
    , segmenter_(text, SeparatesHan(reading_, plan))
    , to_(to)
{
    segmenter_.Seek(from);
}

std::vector<std::size_t> SpeechPieces::Cuts(
    std::string_view text, std::size_t parts, const VoicePlan& plan, const MandarinReader* reader)
{
    std::vector<std::size_t> cuts;
    SpeechSegmenter segmenter(text, SeparatesHan(EffectiveReading(plan.reading, reader), plan));
    std::size_t before = 0; // the boundary before the segmenter's position
    for (std::size_t part = 1; part < parts; ++part) {
        // About part/parts of the length, computed without forming size*part: for 10 bytes in 3
        // parts the shares are 3 and 6.
        const std::size_t share = text.size() / parts * part + text.size() % parts * part / parts;
        while (segmenter.Position() < share) {
            before = segmenter.Position();
            if (!segmenter.Next())
                break;
        }
        const std::size_t after = segmenter.Position();
        // The nearer boundary wins, and the later one on a tie. Around share 3, boundaries 2 and 5
        // give 2, while 1 and 5 give 5.
        const std::size_t cut = after - share <= share - std::min(before, share) ? after : before;
        // Cuts at 0, at the end, or not after the previous cut are dropped, so a segment spanning
        // several shares yields fewer cuts.
        if (cut > 0 && cut < text.size() && (cuts.empty() || cuts.back() < cut))
            cuts.push_back(cut);
    }
    return cuts;
}

std::optional<SpeechPiece> SpeechPieces::Next()
{
    while (queued_.empty()) {
        if (segmenter_.Position() >= to_)
            return std::nullopt;
        const std::optional<SpeechSegment> segment = segmenter_.Next();
        if (!segment)
            return std::nullopt;
        // A segment may queue no piece when the reader returns no run, so the loop keeps drawing
        // segments.
        Queue(*segment);
    }
    SpeechPiece piece = std::move(queued_.front());
    queued_.pop_front();
    return piece;
}

void SpeechPieces::Queue(const SpeechSegment& segment)
{
    switch (reading_) {
    case VoicePlan::Reading::AsWritten:
        queued_.push_back(AsWritten(segment.begin, segment.end, plan_.voice, segment.pauseAfter));
        return;
    case VoicePlan::Reading::HanApart:
        queued_.push_back(AsWritten(segment.begin, segment.end,
            segment.script == SegmentScript::Han ? plan_.chineseVoice : plan_.voice, segment.pauseAfter));
        return;
    case VoicePlan::Reading::Mandarin:
        // Latin text as written, pinyin with its tone numbers included ("ni3 hao3"), which the
        // reader would part into letters and Chinese numbers.
        if (plan_.latinAsWritten && segment.script == SegmentScript::Other) {
            queued_.push_back(AsWritten(segment.begin, segment.end, plan_.latinVoice, segment.pauseAfter));
            return;
        }
        break;
    case VoicePlan::Reading::Cantonese:
        break;
    }
    // reader_ is non-null here, since EffectiveReading keeps Mandarin and Cantonese only when
    // there is a reader. Run offsets are relative to the segment.
    const std::vector<ReadingRun> runs
        = reader_->Read(text_.substr(segment.begin, segment.end - segment.begin));
    for (std::size_t i = 0; i < runs.size(); ++i)
        queued_.push_back(FromRun(runs[i], segment.begin, i + 1 == runs.size(), segment.pauseAfter));
}

SpeechPiece SpeechPieces::FromRun(
    const ReadingRun& run, std::size_t segmentBegin, bool lastOfSegment, bool segmentPauses) const
{
    const std::size_t begin = segmentBegin + run.sourceBegin;
    const std::size_t end = segmentBegin + run.sourceEnd;
    // Only the last run takes the segment's pause. Inner runs pause when their own text ends a
    // clause.
    const bool pauseAfter = lastOfSegment ? segmentPauses : EndsClause(run.text);
    if (reading_ == VoicePlan::Reading::Cantonese) {
        if (run.language == RunLanguage::Latin)
            return AsWritten(begin, end, plan_.voice, pauseAfter);
        const std::string_view source = text_.substr(begin, end - begin);
        // A 幺 that Normalize wrote becomes 一 unless the source itself contains 幺, in which case
        // every 幺 stays.
        std::string written = reader_->Normalize(source);
        if (source.find(kMandarinPhoneOne) == std::string_view::npos)
            ReplaceAll(written, kMandarinPhoneOne, kOne);
        // Normalized text differs from the source, so word positions are not mapped back; only
        // sourceBegin serves to resume.
        SpeechPiece piece { {}, plan_.voice, pauseAfter, begin, end, false };
        utf8::AppendSanitized(piece.text, written);
        return piece;
    }
    if (run.language == RunLanguage::Latin && plan_.latinAsWritten)
        return AsWritten(begin, end, plan_.latinVoice, pauseAfter);
    SpeechPiece piece { {}, run.language == RunLanguage::Chinese ? plan_.chineseVoice : plan_.latinVoice,
        pauseAfter, begin, end, false };
    utf8::AppendSanitized(piece.text, run.text);
    return piece;
}

SpeechPiece SpeechPieces::AsWritten(
    std::size_t begin, std::size_t end, const std::string& voice, bool pauseAfter) const
{
    SpeechPiece piece { {}, voice, pauseAfter, begin, end, true };
    utf8::AppendSanitized(piece.text, text_.substr(begin, end - begin));
    return piece;
}
