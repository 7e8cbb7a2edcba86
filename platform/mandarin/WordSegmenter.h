#pragma once

#include "platform/mandarin/ClauseReading.h"
#include "platform/mandarin/Lexicon.h"
#include "platform/mandarin/Token.h"

#include <span>

// Cuts a clause of Han tokens into the most probable words: the path through the lattice of
// lexicon words that has the lowest sum of -ln(frequency). A character that no word covers is
// read alone; a written numeral is a word of its own with its fixed reading.
ClauseReading SegmentClause(const Lexicon& lexicon, std::span<const Token> clause);
