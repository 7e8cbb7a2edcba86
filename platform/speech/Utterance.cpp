/*
 * Speaks a range of a text: SayPart draws the pieces from SpeechPieces and hands each to Say,
 * which builds that piece's voice, rate and volume settings and passes its pause flag on.
 */
#include "platform/speech/Utterance.h"

EspeakSynthesizer::Outcome Say(EspeakSynthesizer& synthesizer, const SpeechPiece& piece,
    const Utterance& utterance, EspeakSynthesizer::Sink& sink)
{
    const EspeakSynthesizer::Settings settings { piece.voice, utterance.wordsPerMinute, utterance.volume };
    return synthesizer.Synthesize(piece.text.c_str(), settings, piece.pauseAfter, sink);
}

bool SayPart(EspeakSynthesizer& synthesizer, std::string_view text, std::size_t from, std::size_t to,
    const Utterance& utterance, const MandarinReader* reader, EspeakSynthesizer::Sink& sink)
{
    SpeechPieces pieces(text, from, to, utterance.plan, reader);
    while (const std::optional<SpeechPiece> piece = pieces.Next()) {
        // Only Stopped ends the loop; every other outcome, a failed piece included, moves on to
        // the next piece.
        if (Say(synthesizer, *piece, utterance, sink) == EspeakSynthesizer::Outcome::Stopped)
            return false;
    }
    return true;
}
