/*
 * Rewrites digits and their signs as Han tokens read the way a newsreader says them. Read tries
 * dates, clock times or scores, telephone numbers, years, dotted versions, fractions and then
 * plain quantities, and the first reader that moves past index wins. Each reader takes an index
 * into chars_ and returns the index after what it consumed, or the same index to decline; it
 * appends tokens only when it accepts. Quantities get their sign, currency, scale and unit from
 * QuantityAt, and WriteQuantity then chooses between 一, 两 and 二 from what follows.
 */
#include "platform/mandarin/NumberNormalizer.h"

#include "platform/mandarin/ChineseNumerals.h"

#include <algorithm>
#include <optional>

using chinese_numerals::Cardinal;
using chinese_numerals::DigitByDigit;

struct NumberNormalizer::Number {
    std::string whole;
    std::string fraction; // digits after the point, empty when none
    // The index in chars_ just past the last digit of the number, or past its fraction when there
    // is one.
    std::size_t end = 0;
};

struct NumberNormalizer::Quantity {
    enum class Sign { None, Percent, PerMille, Celsius, Fahrenheit, Degree };
    // The range in chars_ that the quantity covers, including any currency sign, minus sign,
    // suffix sign and unit.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool negative = false;
    Number number;
    Sign sign = Sign::None;
    std::u32string scale; // 万 or 亿 between the number and its currency ($5亿 五亿美元)
    std::u32string unit; // a unit or a currency, read after the number
    bool latinUnit = false; // GB, MB: read by the Latin voice after the number
};

namespace {

// Fixed tokens carry their pinyin from NumeralReading. Lexicon tokens are left without a reading,
// so the lexicon reads them as words.
enum class Reading { Fixed, Lexicon };

// next is the character that follows in the written numeral; it decides only the tone of 一.
std::string_view NumeralReading(char32_t code, char32_t next)
{
    switch (code) {
    case U'零':
    case U'〇':
        return "ling2";
    case U'一':
        // 一百 yi4 bai3, 一千 yi4 qian1, 一万 yi2 wan4; otherwise a numeral keeps yi1.
        if (next == U'百' || next == U'千')
            return "yi4";
        return next == U'万' || next == U'亿' ? "yi2" : "yi1";
    case U'二':
        return "er4";
    case U'两':
        return "liang3";
    case U'三':
        return "san1";
    case U'四':
        return "si4";
    case U'五':
        return "wu3";
    case U'六':
        return "liu4";
    case U'七':
        return "qi1";
    case U'八':
        return "ba1";
    case U'九':
        return "jiu3";
    case U'十':
        return "shi2";
    case U'百':
        return "bai3";
    case U'千':
        return "qian1";
    case U'万':
        return "wan4";
    case U'亿':
        return "yi4";
    case U'点':
        return "dian3";
    case U'幺':
        return "yao1";
    case U'负':
        return "fu4";
    case U'分':
        return "fen1";
    case U'之':
        return "zhi1";
    case U'比':
        return "bi3";
    case U'到':
        return "dao4";
    case U'年':
        return "nian2";
    case U'月':
        return "yue4";
    case U'日':
        return "ri4";
    case U'秒':
        return "miao3";
    // A character with no fixed reading here gets an empty view.
    default:
        return {};
    }
}

void Write(
    std::vector<Token>& out, std::u32string_view han, std::size_t begin, std::size_t end, Reading reading)
{
    for (std::size_t i = 0; i < han.size(); ++i) {
        // next is 0 after the last character, so a final 一, as in 十一, falls to yi1.
        const char32_t next = i + 1 < han.size() ? han[i + 1] : 0;
        // Every token written for one source stretch carries the same begin and end, so each Han
        // character of 二零二六年 maps back to the whole source text 2026年.
        Token token { TokenKind::Han, han[i], true, {}, false, begin, end };
        if (reading == Reading::Fixed)
            token.reading = NumeralReading(han[i], next);
        out.push_back(token);
    }
}

// Words counted by a number: after them 2 reads 两 and 1 is the 一 of 一个, whose tone changes.
constexpr std::u32string_view kMeasureWords
    = U"个位名次件条只张本辆台部架艘座所间家种项批份起场届首篇句年天周岁倍层块角元斤吨米克升顿"
      U"餐碗杯瓶袋包箱盒把根支枝棵株朵片颗粒枚匹头口户栋幢套双对副组群队班辈代轮圈遍趟步声笔封票股"
      U"人分小公千百万亿亩斤磅";

struct UnitName {
    std::u32string_view written;
    std::u32string_view read;
    bool latin = false;
};

// Entries are tried in order and the first match wins. km/h comes before km, because km followed
// by / would pass the word-end test. Entries marked latin keep their letters for the English
// voice.
constexpr UnitName kUnits[] = {
    { U"kg", U"千克" },
    { U"g", U"克" },
    { U"mg", U"毫克" },
    { U"t", U"吨" },
    { U"km/h", U"千米每小时" },
    { U"km²", U"平方千米" },
    { U"km2", U"平方千米" },
    { U"km", U"千米" },
    { U"m²", U"平方米" },
    { U"m2", U"平方米" },
    { U"m³", U"立方米" },
    { U"m3", U"立方米" },
    { U"m", U"米" },
    { U"cm", U"厘米" },
    { U"mm", U"毫米" },
    { U"L", U"升" },
    { U"l", U"升" },
    { U"ml", U"毫升" },
    { U"mL", U"毫升" },
    { U"h", U"小时" },
    { U"min", U"分钟" },
    { U"s", U"秒" },
    { U"ms", U"毫秒" },
    { U"kW", U"千瓦" },
    { U"kWh", U"千瓦时" },
    { U"W", U"瓦" },
    { U"V", U"伏" },
    { U"Hz", U"赫兹" },
    { U"MHz", U"兆赫" },
    { U"GHz", U"吉赫" },
    { U"GB", U"GB", true },
    { U"MB", U"MB", true },
    { U"KB", U"KB", true },
    { U"TB", U"TB", true },
};

std::optional<std::u32string_view> CurrencyOf(char32_t sign)
{
    switch (sign) {
    case U'¥':
    case U'￥':
        return U"元";
    case U'$':
        return U"美元";
    case U'€':
        return U"欧元";
    case U'£':
        return U"英镑";
    default:
        return std::nullopt;
    }
}

bool IsRangeSign(char32_t code)
{
    // These are the hyphen, both tildes, the em dash and the en dash.
    return code == U'-' || code == U'~' || code == U'～' || code == U'〜' || code == U'—' || code == U'–';
}

}

std::size_t NumberNormalizer::DigitsEnd(std::size_t index) const
{
    while (index < chars_.size() && chars_[index].kind == CharKind::Digit)
        ++index;
    return index;
}

bool NumberNormalizer::IsCode(char32_t code, std::size_t index) const
{
    return index < chars_.size() && chars_[index].code == code;
}

std::string NumberNormalizer::Ascii(std::size_t begin, std::size_t end) const
{
    std::string digits;
    for (std::size_t i = begin; i < end; ++i)
        digits += static_cast<char>(chars_[i].code);
    return digits;
}

bool NumberNormalizer::Preceded(std::size_t index, std::initializer_list<std::u32string_view> words) const
{
    // Blanks before index are skipped, so in 拨打 110 the word still counts as just before the
    // number. The test then checks whether any word ends exactly there.
    while (index > 0 && chars_[index - 1].kind == CharKind::Space)
        --index;
    return std::any_of(words.begin(), words.end(), [&](std::u32string_view word) {
        // A word longer than the text before it cannot match; this check also keeps index -
        // word.size() from wrapping.
        if (word.size() > index)
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (chars_[index - word.size() + i].code != word[i])
                return false;
        }
        return true;
    });
}

bool NumberNormalizer::Followed(std::size_t index, std::initializer_list<std::u32string_view> words) const
{
    return std::any_of(words.begin(), words.end(), [&](std::u32string_view word) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            // IsCode checks bounds, so a word that would run past the end of the text simply fails
            // to match.
            if (!IsCode(word[i], index + i))
                return false;
        }
        return true;
    });
}

std::optional<NumberNormalizer::Number> NumberNormalizer::NumberAt(std::size_t index) const
{
    std::size_t end = DigitsEnd(index);
    if (end == index)
        return std::nullopt;
    Number number;
    number.whole = Ascii(index, end);
    // Thousands separators: 1,234,567 (groups of exactly three digits).
    if (end - index <= 3) {
        // Separators are taken only after a first run of at most three digits, and each later
        // group must have exactly three. 1,234,567 gives 1234567, 1,23 stops at 1, and 12345,678
        // keeps 12345.
        while (IsCode(U',', end) && DigitsEnd(end + 1) == end + 4) {
            number.whole += Ascii(end + 1, end + 4);
            end += 4;
        }
    }
    // A point counts only when a digit follows it, so in "5." the number ends at 5 and the point
    // is left.
    if (IsCode(U'.', end) && DigitsEnd(end + 1) > end + 1) {
        const std::size_t fractionEnd = DigitsEnd(end + 1);
        number.fraction = Ascii(end + 1, fractionEnd);
        end = fractionEnd;
    }
    number.end = end;
    return number;
}

std::optional<NumberNormalizer::Quantity> NumberNormalizer::QuantityAt(std::size_t index) const
{
    Quantity quantity;
    quantity.begin = index;
    std::optional<std::u32string_view> currency;
    if (index < chars_.size())
        currency = CurrencyOf(chars_[index].code);
    if (currency)
        ++index;
    // The minus sign counts only when a digit follows it directly; a currency sign before it has
    // already been consumed, so ¥-5 is negative.
    if (IsCode(U'-', index) && index + 1 < chars_.size() && chars_[index + 1].kind == CharKind::Digit) {
        quantity.negative = true;
        ++index;
    }
    auto number = NumberAt(index);
    if (!number)
        return std::nullopt;
    quantity.number = *number;
    std::size_t end = number->end;

    // Only one kind of suffix is taken: a percent or per-mille sign, a temperature sign, a degree
    // sign with an optional C or F, scale characters after a currency, or a unit written in
    // letters.
    if (IsCode(U'%', end) || IsCode(U'‰', end)) {
        quantity.sign = IsCode(U'%', end) ? Quantity::Sign::Percent : Quantity::Sign::PerMille;
        ++end;
    } else if (IsCode(U'℃', end) || IsCode(U'℉', end)) {
        quantity.sign = IsCode(U'℃', end) ? Quantity::Sign::Celsius : Quantity::Sign::Fahrenheit;
        ++end;
    } else if (IsCode(U'°', end)) {
        quantity.sign = Quantity::Sign::Degree;
        // °C is read as ℃. The C moves end one step further, and the ++end below then passes the °
        // as well.
        if (IsCode(U'C', end + 1) || IsCode(U'F', end + 1)) {
            quantity.sign = IsCode(U'C', end + 1) ? Quantity::Sign::Celsius : Quantity::Sign::Fahrenheit;
            ++end;
        }
        ++end;
    } else if (currency) {
        // Several scale characters are collected in order, so ¥3千万 gets the scale 千万 and reads
        // 三千万元.
        while (IsCode(U'万', end) || IsCode(U'亿', end) || IsCode(U'千', end) || IsCode(U'百', end))
            quantity.scale += chars_[end++].code;
        quantity.unit = *currency;
    } else {
        // A unit written in letters right after the number (or after one blank), ending there.
        const std::size_t start = IsCode(U' ', end) ? end + 1 : end;
        // The blank is skipped only when a unit follows it; without a match, end stays before the
        // blank.
        for (const UnitName& unit : kUnits) {
            const std::size_t after = start + unit.written.size();
            // The unit must reach the end of the text or be followed by something that is neither
            // a letter nor a digit. So 5min is not read as m plus "in", and 5ms is not read as 5m
            // followed by "s".
            if (after <= chars_.size() && Followed(start, { unit.written })
                && (after == chars_.size()
                    || (chars_[after].kind != CharKind::Letter && chars_[after].kind != CharKind::Digit))) {
                quantity.unit = unit.read;
                quantity.latinUnit = unit.latin;
                end = after;
                break;
            }
        }
    }
    quantity.end = end;
    return quantity;
}

void NumberNormalizer::WriteQuantity(const Quantity& quantity, bool rangeStart, std::vector<Token>& out) const
{
    using Sign = Quantity::Sign;
    const std::size_t begin = chars_[quantity.begin].begin;
    // A Latin unit is a run of its own after the number, so the number's words end before it.
    const std::size_t latinUnitBegin
        = quantity.latinUnit ? chars_[quantity.end - quantity.unit.size()].begin : std::size_t(0);
    // latinUnitBegin counts back the unit's length from end. This works because a Latin unit's
    // read form equals its written form, so its length equals the number of source characters.
    const std::size_t end = quantity.latinUnit ? latinUnitBegin : chars_[quantity.end - 1].end;
    const bool temperature = quantity.sign == Sign::Celsius || quantity.sign == Sign::Fahrenheit
        || quantity.sign == Sign::Degree;
    // A negative temperature reads 零下 through the lexicon; any other negative reads 负 with a fixed
    // reading. So -5℃ gives 零下五摄氏度 and -5 gives 负五.
    if (quantity.negative)
        Write(
            out, temperature ? U"零下" : U"负", begin, end, temperature ? Reading::Lexicon : Reading::Fixed);
    if (quantity.sign == Sign::Percent)
        Write(out, U"百分之", begin, end, Reading::Fixed);
    else if (quantity.sign == Sign::PerMille)
        Write(out, U"千分之", begin, end, Reading::Fixed);

    const Number& number = quantity.number;
    // A number is counted when it has a unit or currency, or when it is not a range start and a
    // measure word follows that is not itself followed by 级. So 2年级 reads 二年级, and in 2-5个 the 2
    // is not counted.
    const bool counted = !quantity.unit.empty()
        || (!rangeStart && quantity.end < chars_.size()
            && kMeasureWords.find(chars_[quantity.end].code) != std::u32string_view::npos
            && !IsCode(U'级', quantity.end + 1));
    // plain means a whole number with no sign and no minus; only plain numbers can take 两 or the
    // lexicon's 一.
    const bool plain = number.fraction.empty() && quantity.sign == Sign::None && !quantity.negative;
    // 2点 is the hour 两点, but 1点 stays 一点 yi1 dian3 (not 一点 yi4 dian3, "a little").
    const bool hour = !rangeStart && IsCode(U'点', quantity.end);
    // A plain counted 1 is written for the lexicon so that words such as 一个 get their changed
    // tone. 1.5个 or -1个 go to Cardinal instead and keep a fixed yi1.
    if (plain && counted && number.whole == "1") {
        Write(out, U"一", begin, end, Reading::Lexicon); // 一个 yi2 ge4, 一年 yi4 nian2: the lexicon's word
    } else if (number.whole.size() > 1 && number.whole.front() == '0' && number.fraction.empty()) {
        Write(out, DigitByDigit(number.whole), begin, end, Reading::Fixed); // 007, 0086
    } else {
        // 两 is used only for a plain whole number that is counted or is an hour: 2个 两个, 2点 两点. But
        // 2.5个 gives 二点五个 and 2% gives 百分之二.
        const auto two
            = (counted || hour) && plain ? chinese_numerals::Two::Liang : chinese_numerals::Two::Er;
        std::u32string written = Cardinal(number.whole, two);
        if (!number.fraction.empty())
            written += U'点' + DigitByDigit(number.fraction);
        Write(out, written + quantity.scale, begin, end, Reading::Fixed);
    }

    // A Latin unit ends the quantity. Its token has no code or reading and only points at the
    // source letters.
    if (quantity.latinUnit) {
        out.push_back(
            { TokenKind::Latin, 0, false, {}, false, latinUnitBegin, chars_[quantity.end - 1].end });
        return;
    }
    // An empty unit writes nothing. Units and temperature words go through the lexicon, which
    // gives readings for words such as 千克 and 摄氏度.
    Write(out, quantity.unit, begin, end, Reading::Lexicon);
    if (quantity.sign == Sign::Celsius)
        Write(out, U"摄氏度", begin, end, Reading::Lexicon);
    else if (quantity.sign == Sign::Fahrenheit)
        Write(out, U"华氏度", begin, end, Reading::Lexicon);
    else if (quantity.sign == Sign::Degree)
        Write(out, U"度", begin, end, Reading::Lexicon);
}

std::size_t NumberNormalizer::ReadDate(std::size_t index, std::vector<Token>& out) const
{
    // 2026-12-12, 2026/12/12, 2026.12.12
    if (DigitsEnd(index) != index + 4 || index + 4 >= chars_.size())
        return index;
    // The date must be four digits followed by -, / or . as a separator.
    const char32_t separator = chars_[index + 4].code;
    if (separator != U'-' && separator != U'/' && separator != U'.')
        return index;
    const std::size_t monthEnd = DigitsEnd(index + 5);
    // The month has one or two digits and must be followed by the same separator, so 2026-12/12 is
    // not a date.
    if (monthEnd - (index + 5) < 1 || monthEnd - (index + 5) > 2 || !IsCode(separator, monthEnd))
        return index;
    const std::size_t dayEnd = DigitsEnd(monthEnd + 1);
    if (dayEnd - (monthEnd + 1) < 1 || dayEnd - (monthEnd + 1) > 2)
        return index;
    // stoi sees at most two digits here, so it cannot overflow.
    const int month = std::stoi(Ascii(index + 5, monthEnd));
    const int day = std::stoi(Ascii(monthEnd + 1, dayEnd));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return index;
    // 2026-12-05 gives 二零二六年十二月五日: the year is read digit by digit, and month and day are
    // cardinals, which drop the leading zero.
    const std::u32string written = DigitByDigit(Ascii(index, index + 4)) + U'年'
        + Cardinal(Ascii(index + 5, monthEnd)) + U'月' + Cardinal(Ascii(monthEnd + 1, dayEnd)) + U'日';
    Write(out, written, chars_[index].begin, chars_[dayEnd - 1].end, Reading::Fixed);
    return dayEnd;
}

std::size_t NumberNormalizer::ReadClock(std::size_t index, std::vector<Token>& out) const
{
    // 08:30 八点三十分, 3:30:15 三点三十分十五秒; a score 3:2 三比二.
    const std::size_t firstEnd = DigitsEnd(index);
    // The first part may have up to three digits so that scores such as 100:98 are caught here;
    // times use one or two.
    if (firstEnd - index > 3 || !IsCode(U':', firstEnd))
        return index;
    const std::size_t secondEnd = DigitsEnd(firstEnd + 1);
    if (secondEnd == firstEnd + 1 || secondEnd - (firstEnd + 1) > 3)
        return index;
    const std::string first = Ascii(index, firstEnd);
    const std::string second = Ascii(firstEnd + 1, secondEnd);
    // The text is read as a score when 比分 comes before it, when the second part is not two digits,
    // or when the first part has three. So 3:2 gives 三比二, while 08:30 stays a time.
    const bool score
        = Preceded(index, { U"比分", U"比分为", U"比分是" }) || second.size() != 2 || first.size() > 2;
    if (score) {
        Write(out, Cardinal(first) + U'比' + Cardinal(second), chars_[index].begin, chars_[secondEnd - 1].end,
            Reading::Fixed);
        return secondEnd;
    }
    std::size_t end = secondEnd;
    std::string seconds;
    if (IsCode(U':', end) && DigitsEnd(end + 1) == end + 3) {
        seconds = Ascii(end + 1, end + 3);
        end += 3;
    }
    // Out-of-range values decline, so 25:30 is left for the later readers. Each part has at most
    // three digits, so stoi cannot overflow.
    if (std::stoi(first) > 24 || std::stoi(second) > 59 || (!seconds.empty() && std::stoi(seconds) > 59))
        return index;
    // A minute or second with a leading zero keeps it as 零, so 08:05 gives 八点零五分. 08:00 with no
    // seconds is just 八点.
    const auto sixty = [](const std::string& digits) {
        return digits.front() == '0' ? U"零" + Cardinal(digits) : Cardinal(digits);
    };
    std::u32string written = Cardinal(first, chinese_numerals::Two::Liang) + U'点';
    if (second != "00" || !seconds.empty())
        written += sixty(second) + U'分';
    if (!seconds.empty())
        written += sixty(seconds) + U'秒';
    Write(out, written, chars_[index].begin, chars_[end - 1].end, Reading::Fixed);
    return end;
}

std::size_t NumberNormalizer::ReadTelephone(std::size_t index, std::vector<Token>& out) const
{
    // Groups of digits joined by hyphens: 010-12345678, 400-123-4567, 138-1234-5678.
    std::size_t end = DigitsEnd(index);
    std::string digits = Ascii(index, end);
    std::size_t groups = 1;
    // Each hyphen must have digits after it. The digits of all groups are joined before the
    // patterns below are tested.
    while (IsCode(U'-', end) && DigitsEnd(end + 1) > end + 1) {
        const std::size_t groupEnd = DigitsEnd(end + 1);
        digits += Ascii(end + 1, groupEnd);
        end = groupEnd;
        ++groups;
    }
    // A mobile number is 11 digits starting 13 to 19, written whole or as three groups. A landline
    // is two or more groups totalling 10 to 12 digits that start with 0, 400 or 800. A service
    // number is 3 or 5 digits with a calling word before it or an emergency word after it, as in
    // 拨打110.
    const bool mobile
        = digits.size() == 11 && digits[0] == '1' && digits[1] >= '3' && (groups == 1 || groups == 3);
    const bool landline = groups >= 2 && digits.size() >= 10 && digits.size() <= 12
        && (digits[0] == '0' || digits.starts_with("400") || digits.starts_with("800"));
    const bool service = groups == 1 && (digits.size() == 3 || digits.size() == 5)
        && (Preceded(index, { U"拨打", U"拨", U"打", U"致电", U"电话", U"热线", U"报警", U"急救" })
            || Followed(end, { U"报警", U"急救", U"求助", U"电话", U"热线", U"火警" }));
    if (!mobile && !landline && !service)
        return index;
    // A point followed by a digit after the last group makes this a decimal, such as 110.5, which
    // this reader declines.
    if (IsCode(U'.', end) && end + 1 < chars_.size() && chars_[end + 1].kind == CharKind::Digit)
        return index;
    // The number is read digit by digit with 幺 for 1, so 110 gives 幺幺零.
    Write(out, DigitByDigit(digits, chinese_numerals::One::Yao), chars_[index].begin, chars_[end - 1].end,
        Reading::Fixed);
    return end;
}

std::size_t NumberNormalizer::ReadYear(std::size_t index, std::vector<Token>& out) const
{
    // 2026年, 公元前221年, 2020-2025年: digit by digit; but 1000年前 is a quantity.
    const std::size_t end = DigitsEnd(index);
    const std::size_t length = end - index;
    const bool era = Preceded(index, { U"公元", U"公元前" });
    // A year is four digits, or two or three digits after 公元 or 公元前; Preceded skips blanks before
    // the number.
    if (!(length == 4 || (era && length >= 2 && length <= 3)))
        return index;
    std::size_t last = end;
    std::size_t secondStart = end;
    // Two four-digit years joined by a range sign are read with 到, so 2020-2025年 gives 二零二零到二零二五年.
    // ReadDate, which runs earlier, declines this because 2025 is not a one- or two-digit month.
    if (length == 4 && end < chars_.size() && IsRangeSign(chars_[end].code)
        && DigitsEnd(end + 1) == end + 5) {
        secondStart = end + 1;
        last = end + 5;
    }
    // Both a single year and a range need 年 right after them; otherwise the whole thing is
    // declined.
    if (!IsCode(U'年', last) || Followed(last + 1, { U"前", U"来", U"间", U"之久", U"多" }))
        return index;
    std::u32string written = DigitByDigit(Ascii(index, end));
    if (secondStart != end)
        written += U'到' + DigitByDigit(Ascii(secondStart, last));
    Write(out, written, chars_[index].begin, chars_[last - 1].end, Reading::Fixed);
    return last;
}

std::size_t NumberNormalizer::ReadVersion(std::size_t index, std::vector<Token>& out) const
{
    // 1.2.3, 192.168.1.1: each group digit by digit.
    std::size_t end = DigitsEnd(index);
    std::u32string written = DigitByDigit(Ascii(index, end));
    std::size_t groups = 1;
    while (IsCode(U'.', end) && DigitsEnd(end + 1) > end + 1) {
        const std::size_t groupEnd = DigitsEnd(end + 1);
        written += U'点' + DigitByDigit(Ascii(end + 1, groupEnd));
        end = groupEnd;
        ++groups;
    }
    if (groups < 3)
        return index;
    Write(out, written, chars_[index].begin, chars_[end - 1].end, Reading::Fixed);
    return end;
}

std::size_t NumberNormalizer::ReadFraction(std::size_t index, std::vector<Token>& out) const
{
    // 1/3 三分之一
    const std::size_t numeratorEnd = DigitsEnd(index);
    // Numerator and denominator have one to three digits each. A second slash after the
    // denominator declines, so 12/12/2026 is not read as a fraction.
    if (numeratorEnd - index > 3 || !IsCode(U'/', numeratorEnd))
        return index;
    const std::size_t denominatorEnd = DigitsEnd(numeratorEnd + 1);
    if (denominatorEnd == numeratorEnd + 1 || denominatorEnd - (numeratorEnd + 1) > 3
        || IsCode(U'/', denominatorEnd))
        return index;
    const std::string denominator = Ascii(numeratorEnd + 1, denominatorEnd);
    // A denominator of all zeros declines, so 1/0 is not read as a fraction.
    if (denominator.find_first_not_of('0') == std::string::npos)
        return index;
    Write(out, Cardinal(denominator) + U"分之" + Cardinal(Ascii(index, numeratorEnd)), chars_[index].begin,
        chars_[denominatorEnd - 1].end, Reading::Fixed);
    return denominatorEnd;
}

std::size_t NumberNormalizer::ReadQuantities(std::size_t index, std::vector<Token>& out) const
{
    // QuantityAt fails only when no digits follow the optional currency and minus sign; in that
    // case nothing is written.
    auto first = QuantityAt(index);
    if (!first)
        return index;
    // A range: 3-5天, 3~5, 3—5, 3%-5% 三到五天, 百分之三到百分之五.
    if (first->end < chars_.size() && IsRangeSign(chars_[first->end].code) && first->end + 1 < chars_.size()
        && (chars_[first->end + 1].kind == CharKind::Digit || CurrencyOf(chars_[first->end + 1].code))) {
        // A range needs a range sign right after the first quantity, then a digit or a currency
        // sign. If the second quantity does not parse, the first is written alone and the sign is
        // left in place.
        if (auto second = QuantityAt(first->end + 1)) {
            // A bare first number borrows the second's sign, so 3-5% reads 百分之三到百分之五.
            if (first->sign == Quantity::Sign::None && first->unit.empty() && !second->latinUnit)
                first->sign = second->sign;
            WriteQuantity(*first, true, out);
            // 到 takes the source span of the range sign itself.
            Write(out, U"到", chars_[first->end].begin, chars_[first->end].end, Reading::Fixed);
            WriteQuantity(*second, false, out);
            return second->end;
        }
    }
    WriteQuantity(*first, false, out);
    return first->end;
}

std::size_t NumberNormalizer::Read(std::size_t index, std::vector<Token>& out) const
{
    if (index >= chars_.size())
        return index;
    // When the text does not start with a digit, only a currency sign or a minus before a digit
    // can begin a quantity. Anything else comes back with index unchanged.
    if (chars_[index].kind != CharKind::Digit)
        return ReadQuantities(index, out);
    // Digits stuck to Latin letters are a name or a code: G20 G二十, A380 A三八零, V2.0 V二点零.
    if (index > 0 && chars_[index - 1].kind == CharKind::Letter) {
        // This runs before the other readers, so G20 is not taken as a year or a phone number.
        // Numbers of up to two digits, or with a fraction, are read as cardinals; longer ones are
        // read digit by digit.
        const auto number = NumberAt(index);
        // NumberAt succeeds here, because index is known to be a digit.
        const bool shortNumber = number->whole.size() <= 2 || !number->fraction.empty();
        std::u32string written = shortNumber ? Cardinal(number->whole) : DigitByDigit(number->whole);
        if (!number->fraction.empty())
            written += U'点' + DigitByDigit(number->fraction);
        Write(out, written, chars_[index].begin, chars_[number->end - 1].end, Reading::Fixed);
        return number->end;
    }
    // The order matters. A date is tried before a version, since 2026.12.12 would otherwise be
    // read as one. Years and times come before plain quantities, and ReadQuantities takes whatever
    // digits are left.
    for (const auto reader : { &NumberNormalizer::ReadDate, &NumberNormalizer::ReadClock,
             &NumberNormalizer::ReadTelephone, &NumberNormalizer::ReadYear, &NumberNormalizer::ReadVersion,
             &NumberNormalizer::ReadFraction, &NumberNormalizer::ReadQuantities }) {
        const std::size_t end = (this->*reader)(index, out);
        if (end != index)
            return end;
    }
    return index;
}
