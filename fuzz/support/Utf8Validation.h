#pragma once

#include <cstddef>
#include <string_view>

// A strict UTF-8 reading, written apart from the C library's: shortest forms only, no surrogates,
// nothing above U+10FFFF.

// Length of the well-formed character starting at text[pos], or 0 when none starts there.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);
// Characters in a valid text.
std::size_t CountCodePoints(std::string_view utf8);
