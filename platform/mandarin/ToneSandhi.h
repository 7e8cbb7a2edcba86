#pragma once

#include "platform/mandarin/ClauseReading.h"
#include "platform/mandarin/Token.h"

#include <span>

// The tone changes of 一 and 不 across word boundaries (the lexicon has them inside its words):
// 不 is bu2 before a fourth tone; 一 is yi2 before a fourth (or neutral) tone and yi4 before the
// others, but stays yi1 as a numeral (第一, 十一, 一一, 一九九八) and at the end of a phrase.
void ApplyToneSandhi(std::span<const Token> clause, ClauseReading& reading);

// Whether a character is a Chinese numeral (〇 零 一 二 ... 十 两, not the units 百 千 万 亿).
bool IsDigitNumeral(char32_t code);
