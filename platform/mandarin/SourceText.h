#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// What a character of the source is to the reader.
enum class CharKind {
    Han, // a Chinese character (and 〇)
    Letter, // a Latin letter
    Digit,
    Space, // blanks; line breaks are Break
    Break,
    Punctuation, // anything else printable: marks, signs, symbols
    Other, // invalid bytes, control characters, emoji, other scripts: read as nothing
};

// One character of the source: full-width forms folded to ASCII (Ａ → A, ５ → 5, ， stays ，),
// each invalid byte one character of kind Other.
struct SourceChar {
    char32_t code = 0;
    CharKind kind = CharKind::Other;
    std::size_t begin = 0; // byte offsets into the source
    std::size_t end = 0;
};

std::vector<SourceChar> DecodeSource(std::string_view text);

bool IsHan(char32_t code);
