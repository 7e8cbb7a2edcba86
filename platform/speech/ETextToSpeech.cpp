#include "platform/speech/ETextToSpeech.h"

#include "platform/speech/SpeechEngine.h"

#include <algorithm>
#include <string_view>

namespace {
constexpr std::int32_t kMinRate = -10;
constexpr std::int32_t kMaxRate = 10;
constexpr std::int32_t kMinVolume = 0;
constexpr std::int32_t kMaxVolume = 100;
constexpr int kPlainTextMode = 0;

// Only the single-byte letters A-Z: the bytes of multi-byte characters stay as they are.
Text LowerAsciiLetters(Text text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}
}

ETextToSpeech::ETextToSpeech() = default;

ETextToSpeech::~ETextToSpeech() = default;

bool ETextToSpeech::Create()
{
    if (engine_)
        return true;
    engine_ = CreateSpeechEngine();
    if (!engine_)
        return false;

    const std::vector<Text> descriptions = engine_->VoiceDescriptions();
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        // A voice without a readable description has an empty one and takes no part.
        if (descriptions[i].empty())
            continue;
        const Text lowered = LowerAsciiLetters(descriptions[i]);
        if (lowered.find("chinese") != Text::npos || lowered.find("中文") != Text::npos) {
            engine_->SelectVoice(i);
            break;
        }
    }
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
    if (!engine_ || description.empty())
        return false;
    const std::vector<Text> descriptions = engine_->VoiceDescriptions();
    const auto match = std::find(descriptions.begin(), descriptions.end(), description);
    if (match == descriptions.end())
        return false;
    return engine_->SelectVoice(static_cast<std::size_t>(match - descriptions.begin()));
}

bool ETextToSpeech::SetRate(std::int32_t rate)
{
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
