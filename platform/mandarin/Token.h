#pragma once

#include <cstddef>
#include <string_view>

enum class TokenKind {
    Han, // one Chinese character, from the source or written out for a number or a sign
    Latin, // one Latin word of the source
    Pause, // clause or sentence punctuation; `code` is its ASCII mark , . ? ! ; :
    Boundary, // a blank, a line break or anything unread: words do not run across it
};

// The text after normalisation, as the reader takes it.
struct Token {
    TokenKind kind = TokenKind::Boundary;
    char32_t code = 0;
    // A Han token written out from digits or signs has its reading fixed (numerals) or left to the
    // lexicon (units such as 千克); either way it is no character of the source.
    bool written = false;
    std::string_view reading; // fixed pinyin, or empty for the lexicon
    bool lineBreak = false; // a Boundary that ends a line
    std::size_t sourceBegin = 0;
    std::size_t sourceEnd = 0;
};
