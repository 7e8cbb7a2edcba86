/*
 * Gives each installed voice one VoicePlan, in the same order, by comparing its identifier with
 * fixed voice names. The Mandarin reading applies only when the pinyin voice is among the
 * installed voices.
 */
#include "platform/speech/VoicePlans.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {
constexpr std::string_view kMandarinVoice = "sit/cmn";
constexpr std::string_view kPinyinVoice = "sit/cmn-Latn-pinyin";
constexpr std::string_view kCantoneseVoices[] = { "sit/yue", "sit/yue-Latn-jyutping" };
constexpr std::string_view kEnglishVoice = "gmw/en-US";
}

std::vector<VoicePlan> PlanVoices(const std::vector<EspeakSynthesizer::Voice>& voices)
{
    const auto installed = [&](std::string_view identifier) {
        return std::any_of(voices.begin(), voices.end(),
            [&](const EspeakSynthesizer::Voice& voice) { return voice.identifier == identifier; });
    };
    const bool havePinyin = installed(kPinyinVoice);
    // Empty when the English voice is missing; Latin text then falls back to the Mandarin voice
    // itself.
    const std::string english = installed(kEnglishVoice) ? std::string(kEnglishVoice) : std::string();
    std::vector<VoicePlan> plans;
    for (const EspeakSynthesizer::Voice& voice : voices) {
        VoicePlan plan;
        plan.voice = voice.identifier;
        if (havePinyin && (voice.identifier == kMandarinVoice || voice.identifier == kPinyinVoice)) {
            const bool pinyinVoice = voice.identifier == kPinyinVoice;
            plan.reading = VoicePlan::Reading::Mandarin;
            // Both Mandarin voices speak Han text with the pinyin voice and differ only in how
            // Latin text is read.
            plan.chineseVoice = kPinyinVoice;
            // For sit/cmn, Latin text goes to gmw/en-US when it is installed, else to sit/cmn; the
            // pinyin voice always keeps its own.
            plan.latinVoice = pinyinVoice || english.empty() ? voice.identifier : english;
            plan.latinAsWritten = pinyinVoice; // it reads Latin text as pinyin, as its name says
        } else if (std::find(std::begin(kCantoneseVoices), std::end(kCantoneseVoices), voice.identifier)
            != std::end(kCantoneseVoices)) {
            // A Cantonese voice gets this reading whatever else is installed; any other voice
            // keeps the plan's defaults apart from its identifier.
            plan.reading = VoicePlan::Reading::Cantonese;
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}
