#pragma once

#include "platform/Text.h"

#include <cstddef>
#include <optional>
#include <vector>

// How ETextToSpeech picks voices from the engine's descriptions (in listing order). An empty
// description stands for a voice whose description cannot be read; such a voice is never picked.
namespace voice_matching {

// The first voice whose description, with only the letters A-Z lower-cased (the bytes of
// multi-byte characters stay as they are), contains "chinese" or "中文".
std::optional<std::size_t> FindInitialVoice(const std::vector<Text>& descriptions);

// The first voice whose description equals the text byte for byte.
std::optional<std::size_t> FindVoice(const std::vector<Text>& descriptions, const Text& description);

}
