#pragma once

#include <string>
#include <string_view>

// Numbers written out in Chinese characters, as a newsreader says them. Digits come as ASCII.
namespace chinese_numerals {

// Whether a 2 standing before a unit of counting is 两 (两千, 两万, two of something) or 二.
enum class Two { Er, Liang };
// How a digit string reads 1: 一 (years, decimals) or 幺 (telephone numbers).
enum class One { Yi, Yao };

// A whole number with 零 for gaps: 105 一百零五, 12 十二, 10 十, 2000 两千, 20000 两万, 200 二百.
// `two` says how a number that is just 2 reads (2个 两个, 第2 第二). At most 16 digits, leading zeros
// ignored; longer strings are read digit by digit.
std::u32string Cardinal(std::string_view digits, Two two = Two::Er);

std::u32string DigitByDigit(std::string_view digits, One one = One::Yi);

// 5.2 五点二: the whole part as a cardinal, the fraction digit by digit.
std::u32string Decimal(std::string_view whole, std::string_view fraction);

}
