#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the engine may be handed for a text, read apart from the product's own UTF-8 code: the text
// as units, each a well-formed UTF-8 character other than NUL, or else one byte that stands for
// U+FFFD. Markup is not special here: "<", "[" and "&" are characters like any other.
namespace engine_text {

// Offsets where units start, then the text's size.
std::vector<std::size_t> UnitBoundaries(std::string_view text);
// The text as the engine must see it: every unit that is not a character replaced by U+FFFD.
std::string Repaired(std::string_view text);

}
