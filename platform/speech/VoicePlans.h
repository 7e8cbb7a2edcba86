#pragma once

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SpeechPieces.h"

#include <vector>

// How each installed voice reads its texts, in the order of `voices` (see EspeakEngine on Chinese):
// the Mandarin voices through the Mandarin reader when the pinyin voice is installed, the
// Cantonese voices with their numbers written out, every other voice as written.
std::vector<VoicePlan> PlanVoices(const std::vector<EspeakSynthesizer::Voice>& voices);
