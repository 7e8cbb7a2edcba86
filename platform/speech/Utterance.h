#pragma once

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SpeechPieces.h"

#include <cstddef>
#include <string_view>

class MandarinReader;

// How a text is to be spoken: the voice's plan, the rate and the volume in force when it was
// handed over.
struct Utterance {
    VoicePlan plan;
    int wordsPerMinute = 175;
    int volume = 100;
};

// Says one piece. A piece that the library fails on is passed over; only the sink stops a text.
EspeakSynthesizer::Outcome Say(EspeakSynthesizer& synthesizer, const SpeechPiece& piece,
    const Utterance& utterance, EspeakSynthesizer::Sink& sink);

// Says the pieces of the segments that begin in text[from, to), one after another, as a render
// into a file does. False when the sink stopped it.
bool SayPart(EspeakSynthesizer& synthesizer, std::string_view text, std::size_t from, std::size_t to,
    const Utterance& utterance, const MandarinReader* reader, EspeakSynthesizer::Sink& sink);
