/*
 * Splits text into the units the engine may see and builds the repaired text from those units,
 * using the strict UTF-8 length from Utf8Validation as the single test of what a character is.
 */
#include "support/EngineTextModel.h"

#include "support/Utf8Validation.h"

namespace engine_text {

namespace {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

    // Bytes the unit at `pos` takes, and whether it is a character the engine may see.
    std::pair<std::size_t, bool> Unit(std::string_view text, std::size_t pos)
    {
        const std::size_t length = Utf8CharacterLength(text, pos);
        // Utf8CharacterLength reports NUL as a one-byte character, so NUL is singled out here;
        // both NUL and any ill-formed byte become a one-byte unit that is not a character.
        if (length == 0 || text[pos] == '\0')
            return { 1, false };
        return { length, true };
    }
} // namespace

std::vector<std::size_t> UnitBoundaries(std::string_view text)
{
    std::vector<std::size_t> boundaries;
    // For "a", a lone 0xFF byte and "b" the boundaries are 0, 1, 2, 3; an empty text gives just 0.
    for (std::size_t pos = 0; pos < text.size(); pos += Unit(text, pos).first)
        boundaries.push_back(pos);
    boundaries.push_back(text.size());
    return boundaries;
}

std::string Repaired(std::string_view text)
{
    std::string repaired;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [length, character] = Unit(text, pos);
        // Each non-character unit is one byte and becomes the three bytes of kReplacement, so the
        // repaired text can be longer than the input.
        repaired.append(character ? text.substr(pos, length) : kReplacement);
        pos += length;
    }
    return repaired;
}

}
