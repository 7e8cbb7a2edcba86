#pragma once

#include "platform/mandarin/Token.h"

#include <string_view>
#include <vector>

// The text as tokens: Han characters (with numbers written out), Latin words, pauses at clause
// and sentence punctuation, and boundaries for everything else.
std::vector<Token> Tokenize(std::string_view text);
