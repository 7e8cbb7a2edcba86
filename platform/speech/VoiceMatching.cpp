/*
 * Picks a voice index by scanning the descriptions in order; the first match wins and there is no
 * ranking.
 */
#include "platform/speech/VoiceMatching.h"

#include <algorithm>

namespace voice_matching {

namespace {
Text LowerAsciiLetters(Text text)
{
    // Only ASCII bytes change, so the UTF-8 bytes of "中文" still compare exactly.
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}
}

std::optional<std::size_t> FindInitialVoice(const std::vector<Text>& descriptions)
{
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        // Checked before lowering, so unreadable voices cost no copy.
        if (descriptions[i].empty())
            continue;
        const Text lowered = LowerAsciiLetters(descriptions[i]);
        if (lowered.find("chinese") != Text::npos || lowered.find("中文") != Text::npos)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindVoice(const std::vector<Text>& descriptions, const Text& description)
{
    // Without this, an empty text could match an unreadable voice's empty description.
    if (description.empty())
        return std::nullopt;
    const auto match = std::find(descriptions.begin(), descriptions.end(), description);
    if (match == descriptions.end())
        return std::nullopt;
    return static_cast<std::size_t>(match - descriptions.begin());
}

}
