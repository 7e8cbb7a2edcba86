#pragma once

#include "platform/Text.h"
#include "platform/speech/ETextToSpeech.h"
#include "platform/window/TextList.h"

#include <cstdint>
#include <memory>

// The one record of the running program. Used only on the user-interface thread; values are
// stored as they come (the engine ignores what lies outside its ranges).
struct AppState {
    std::unique_ptr<ETextToSpeech> speechEngine;
    Text currentVoice;
    std::int32_t speechRate = 0;
    std::int32_t speechVolume = 0;
    std::unique_ptr<TextList> voiceList;
};
