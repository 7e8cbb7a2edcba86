#pragma once

#include "platform/Text.h"

#include <cstdint>

// Number texts as the settings file and the windows use them.

// Never fails. The text is read in its code page 936 (GB18030) form: full-width digits, signs and
// letters (A3 A1..A3 FE) count as their ASCII counterparts, the ideographic space as a blank, A1 AB as
// '~', A1 EE and A1 EF as '*'; every other character stays whole. Then leading white space is skipped,
// one '+' or '-' taken, and decimal digits accumulated up to the first other character, wrapping
// modulo 2^32. No digits give 0.
std::int32_t TextToInt(const Text& text);

// Plain decimal: a minus sign for negatives, no plus sign, no leading zeros, no grouping.
Text IntToText(std::int32_t n);
