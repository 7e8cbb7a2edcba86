#pragma once

#include "platform/mandarin/SourceText.h"
#include "platform/mandarin/Token.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Numbers and what goes with them, written out as Chinese characters the way a newsreader reads
// them: quantities, years and dates, times, scores, telephone numbers, percentages, temperatures,
// fractions, ranges, money, units, codes. The numerals get fixed readings (一 yi1 in a digit
// string, 幺 yao1, 两 liang3); words such as 千克 or 摄氏度 are left to the lexicon.
class NumberNormalizer {
public:
    explicit NumberNormalizer(std::span<const SourceChar> chars)
        : chars_(chars)
    {
    }

    // Reads the expression that starts at `index` (a digit, or a sign or currency symbol before
    // one) into `out`; returns the index after it, or `index` when nothing there is a number.
    std::size_t Read(std::size_t index, std::vector<Token>& out) const;

private:
    struct Number; // digits as written: whole part, fraction, where it ends
    struct Quantity; // a number with its sign, percent sign, unit or currency

    std::optional<Number> NumberAt(std::size_t index) const;
    std::optional<Quantity> QuantityAt(std::size_t index) const;
    std::size_t DigitsEnd(std::size_t index) const;
    bool IsCode(char32_t code, std::size_t index) const;
    bool Preceded(std::size_t index, std::initializer_list<std::u32string_view> words) const;
    bool Followed(std::size_t index, std::initializer_list<std::u32string_view> words) const;
    std::string Ascii(std::size_t begin, std::size_t end) const;

    std::size_t ReadDate(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadClock(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadTelephone(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadYear(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadVersion(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadFraction(std::size_t index, std::vector<Token>& out) const;
    std::size_t ReadQuantities(std::size_t index, std::vector<Token>& out) const;
    void WriteQuantity(const Quantity& quantity, bool rangeStart, std::vector<Token>& out) const;

    std::span<const SourceChar> chars_;
};
