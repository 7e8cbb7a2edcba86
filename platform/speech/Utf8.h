#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the speech engine needs it. Texts reach us unchecked, and espeak-ng must never see a
// malformed sequence or a NUL (which would end its reading early). Each byte that does not start
// a well-formed sequence, and each NUL, stands for one U+FFFD, which the engine passes over in
// silence; so one character of the engine's text is always one decoded unit here, and a
// character position that the engine reports maps back to a byte offset in the original.
namespace utf8 {

struct DecodedChar {
    char32_t code = 0;
    std::size_t length = 0; // bytes taken from the text, at least 1
    bool valid = false; // false: a lone invalid byte (or NUL), read as U+FFFD
};

// The unit that starts at `offset` (< text.size()).
DecodedChar Decode(std::string_view text, std::size_t offset);

// Appends `text` to `out` with every invalid unit replaced by U+FFFD.
void AppendSanitized(std::string& out, std::string_view text);

// The byte offset of the unit with the given index (0-based), or text.size() past the end.
std::size_t ByteOffsetOfChar(std::string_view text, std::size_t charIndex);

}
