#pragma once

#include "platform/mandarin/ClauseReading.h"
#include "platform/mandarin/Token.h"

#include <span>

// Readings that depend on the neighbouring words, for characters the segmenter left alone:
// - 地 after an adverbial of two or more characters and before more text is the particle de5
//   (慢慢地走, 认真地学习); otherwise the noun di4 (这块地).
// - 得 after another word is the complement particle de5 (跑得快); the lexicon has 得到, 获得.
// - 为 before a number is the copula wei2 (失业率为3.5%), not wei4 (for).
// - A surname character read as a surname before a title or after 姓 (查先生 zha1, 姓单 shan4).
void ApplyContextReadings(std::span<const Token> clause, ClauseReading& reading);
