/*
 * Turns ASCII digit strings into Chinese numerals. Cardinal splits up to 16 digits into groups of
 * four from the right, reads each group through AppendGroup and puts 万, 亿 or 万亿 after it, adding 零
 * where zeros lie between non-zero digits. DigitByDigit maps each digit to its character, and
 * Decimal joins a cardinal and a digit-by-digit fraction with 点.
 */
#include "platform/mandarin/ChineseNumerals.h"

#include <array>

namespace chinese_numerals {

namespace {

    constexpr std::u32string_view kDigits = U"零一二三四五六七八九";
    constexpr std::size_t kMaxCardinalDigits = 16;

    // One group of four digits (1 to 9999); `leading`: the first group of the number, where 10 to 19
    // read 十, 十一 ... rather than 一十.
    void AppendGroup(std::u32string& out, std::string_view group, bool leading)
    {
        static constexpr std::array<char32_t, 4> kPlaces { U'千', U'百', U'十', 0 };
        // shift lines a short group up with the places. For "45" shift is 2, so 4 takes place 2
        // (十) and 5 takes place 3, which has no unit.
        const std::size_t shift = 4 - group.size();
        bool started = false;
        bool gap = false;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const int digit = group[i] - '0';
            const std::size_t place = i + shift;
            if (digit == 0) {
                // A zero counts as a gap only after a non-zero digit, so trailing zeros add no 零
                // and 105 gives 一百零五.
                gap = started;
                continue;
            }
            if (gap)
                out += U'零';
            gap = false;
            // The leading 1 in the tens place is dropped only in the first group: 12 gives 十二, but
            // 10012 gives 一万零一十二.
            if (digit == 1 && place == 2 && leading && !started) {
                // 十二, not 一十二
            } else if (digit == 2 && place == 0) {
                // A 2 in the thousands place reads 两, so 2000 gives 两千.
                out += U'两';
            } else {
                out += kDigits[static_cast<std::size_t>(digit)];
            }
            if (kPlaces[place] != 0)
                out += kPlaces[place];
            started = true;
        }
    }

    std::string_view StripLeadingZeros(std::string_view digits)
    {
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return digits;
    }

}

std::u32string Cardinal(std::string_view digits, Two two)
{
    digits = StripLeadingZeros(digits);
    // More than 16 digits would need groups beyond 万亿, so such strings are read digit by digit
    // instead.
    if (digits.size() > kMaxCardinalDigits)
        return DigitByDigit(digits);
    if (digits.empty() || digits == "0")
        return U"零";
    if (digits == "2")
        return two == Two::Liang ? U"两" : U"二";

    // Groups of four from the right, with the units 万, 亿 and 万亿 (or 万 before a non-zero 亿 group).
    const std::size_t groupCount = (digits.size() + 3) / 4;
    std::array<std::string_view, 4> groups {};
    std::size_t end = digits.size();
    for (std::size_t g = 0; g < groupCount; ++g) {
        const std::size_t begin = end >= 4 ? end - 4 : 0;
        groups[g] = digits.substr(begin, end - begin);
        end = begin;
    }
    const auto isZero
        = [](std::string_view group) { return group.find_first_not_of('0') == std::string_view::npos; };

    std::u32string out;
    bool started = false;
    bool gap = false;
    // Groups are stored lowest first, so this loop counts down to read them from the highest.
    for (std::size_t g = groupCount; g-- > 0;) {
        const std::string_view group = groups[g];
        if (isZero(group)) {
            gap = started;
            continue;
        }
        // A four-digit group that starts with 0 needs a 零 before it even when no whole group was
        // zero: 10500 gives 一万零五百.
        const bool shortGroup = group.size() == 4 && group.front() == '0';
        if (started && (gap || shortGroup))
            out += U'零';
        gap = false;
        // A group that is a bare 2 after its zeros, above the units group, reads 两: 20000 gives
        // 两万.
        if (group.find_first_not_of('0') == group.size() - 1 && group.back() == '2' && g > 0)
            out += U'两'; // 两万, 两亿
        else
            AppendGroup(out, group.substr(group.find_first_not_of('0')), !started);
        // The 万亿 group takes only 万 when the 亿 group is non-zero, because that group's 亿 follows.
        // So 1000100000000 gives 一万零一亿, while a zero 亿 group means the full 万亿 is written.
        if (g == 1 || (g == 3 && !isZero(groups[2])))
            out += U'万';
        else if (g == 2)
            out += U'亿';
        else if (g == 3)
            out += U"万亿";
        started = true;
    }
    return out;
}

std::u32string DigitByDigit(std::string_view digits, One one)
{
    std::u32string out;
    out.reserve(digits.size());
    // 幺 replaces only the digit 1, and only under One::Yao.
    for (const char digit : digits)
        out += digit == '1' && one == One::Yao ? U'幺' : kDigits[static_cast<std::size_t>(digit - '0')];
    return out;
}

std::u32string Decimal(std::string_view whole, std::string_view fraction)
{
    std::u32string out = Cardinal(whole);
    if (!fraction.empty())
        out += U'点' + DigitByDigit(fraction);
    return out;
}

}
