/*
 * Puts checks in front of a SpeechEngine. Each method returns false when Create has not produced
 * an engine or when an argument is outside the accepted range or mode, and otherwise forwards the
 * call. Destroy empties the instance, and a later Create can fill it again.
 */
#include "platform/speech/ETextToSpeech.h"

#include "platform/speech/SpeechEngine.h"
#include "platform/speech/VoiceMatching.h"

namespace {
constexpr std::int32_t kMinRate = -10;
constexpr std::int32_t kMaxRate = 10;
constexpr std::int32_t kMinVolume = 0;
constexpr std::int32_t kMaxVolume = 100;
constexpr int kPlainTextMode = 0;
}

ETextToSpeech::ETextToSpeech() = default;

ETextToSpeech::~ETextToSpeech() = default;

bool ETextToSpeech::Create()
{
    // A second Create keeps the engine and the voice already chosen.
    if (engine_)
        return true;
    engine_ = CreateSpeechEngine();
    if (!engine_)
        return false;

    // Without a match the engine keeps its own default voice.
    if (const std::optional<std::size_t> voice = voice_matching::FindInitialVoice(engine_->VoiceDescriptions()))
        engine_->SelectVoice(*voice);
    return true;
}

void ETextToSpeech::Destroy()
{
    engine_.reset();
}

std::vector<Text> ETextToSpeech::GetVoiceList() const
{
    return engine_ ? engine_->VoiceDescriptions() : std::vector<Text> {};
}

bool ETextToSpeech::SetVoice(const Text& description)
{
    if (!engine_)
        return false;
    // The description is matched against the engine's current list, so the index passed to
    // SelectVoice comes from that same list.
    const std::optional<std::size_t> voice = voice_matching::FindVoice(engine_->VoiceDescriptions(), description);
    return voice && engine_->SelectVoice(*voice);
}

bool ETextToSpeech::SetRate(std::int32_t rate)
{
    // The bounds are inclusive: -10 and 10 pass, while 11 returns false and leaves the rate
    // unchanged.
    if (!engine_ || rate < kMinRate || rate > kMaxRate)
        return false;
    engine_->SetRate(rate);
    return true;
}

bool ETextToSpeech::SetVolume(std::int32_t volume)
{
    if (!engine_ || volume < kMinVolume || volume > kMaxVolume)
        return false;
    engine_->SetVolume(volume);
    return true;
}

bool ETextToSpeech::Speak(int mode, const Text& text)
{
    // Only mode 0 is forwarded to the engine.
    if (!engine_ || mode != kPlainTextMode)
        return false;
    return engine_->Speak(text);
}

bool ETextToSpeech::SpeakToFile(int mode, const Text& text, const Text& fileName)
{
    if (!engine_ || mode != kPlainTextMode)
        return false;
    return engine_->SpeakToFile(text, fileName);
}
