// Numbers and signs as a newsreader reads them: each rule one row, with the Chinese characters
// that Normalize() gives and the pinyin that Read() gives.
#include "ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the input, the Chinese text that Normalize must give, and the pinyin of
// the Chinese runs that Read must give.
struct NormalizationCase {
    const char* text;
    const char* normalized;
    const char* pinyin;
};

// Lets gtest name a failing row by its input text instead of by the bytes of the struct.
void PrintTo(const NormalizationCase& c, std::ostream* out)
{
    *out << c.text;
}

class Normalization : public testing::TestWithParam<NormalizationCase> { };

// When part of the input goes to the Latin voice, only the Chinese runs appear in the pinyin; for
// example, "10GB" expects just "shi2".
TEST_P(Normalization, WritesOutAndReads)
{
    EXPECT_EQ(Reader().Normalize(GetParam().text), GetParam().normalized);
    EXPECT_EQ(ChineseReading(GetParam().text), GetParam().pinyin);
}

// 2 before a measure word or 万 reads 两, but 20 reads 二十 and the floor number in "2楼" keeps 二. "10"
// drops its leading 一 while "110" keeps 一十, and inner zeros collapse to a single 零 ("10005" gives
// 一万零五). 1 takes yi2 before 个 and yi4 before 年. Full-width digits read like ASCII ones.
INSTANTIATE_TEST_SUITE_P(Cardinals, Normalization,
    testing::Values(NormalizationCase { "105人", "一百零五人", "yi4 bai3 ling2 wu3 ren2" },
        NormalizationCase { "2个", "两个", "liang3 ge4" }, NormalizationCase { "2万", "两万", "liang3 wan4" },
        NormalizationCase { "20", "二十", "er4 shi2" }, NormalizationCase { "10", "十", "shi2" },
        NormalizationCase { "12", "十二", "shi2 er4" },
        NormalizationCase { "110", "一百一十", "yi4 bai3 yi1 shi2" },
        NormalizationCase { "10005", "一万零五", "yi2 wan4 ling2 wu3" },
        NormalizationCase { "100500", "十万零五百", "shi2 wan4 ling2 wu3 bai3" },
        NormalizationCase { "1,234,567", "一百二十三万四千五百六十七",
            "yi4 bai3 er4 shi2 san1 wan4 si4 qian1 wu3 bai3 liu4 shi2 qi1" },
        NormalizationCase { "２０个", "二十个", "er4 shi2 ge4" },
        NormalizationCase { "1个", "一个", "yi2 ge4" }, NormalizationCase { "1年", "一年", "yi4 nian2" },
        NormalizationCase { "2楼", "二楼", "er4 lou2" }));

// Percent and per-mille signs, in either width, move ahead of the number as 百分之 or 千分之. A fraction
// swaps its order ("1/3" gives 三分之一). A minus reads 负, but before a temperature it reads 零下, and ℃
// and °C give the same text.
INSTANTIATE_TEST_SUITE_P(DecimalsAndSigns, Normalization,
    testing::Values(NormalizationCase { "5.2", "五点二", "wu3 dian3 er4" },
        NormalizationCase { "0.5", "零点五", "ling2 dian3 wu3" },
        NormalizationCase { "5.2%", "百分之五点二", "bai3 fen1 zhi1 wu3 dian3 er4" },
        NormalizationCase { "5％", "百分之五", "bai3 fen1 zhi1 wu3" },
        NormalizationCase { "3‰", "千分之三", "qian1 fen1 zhi1 san1" },
        NormalizationCase { "1/3", "三分之一", "san1 fen1 zhi1 yi1" },
        NormalizationCase { "-3", "负三", "fu4 san1" }, NormalizationCase { "－3", "负三", "fu4 san1" },
        NormalizationCase { "-5℃", "零下五摄氏度", "ling2 xia4 wu3 she4 shi4 du4" },
        NormalizationCase { "-5°C", "零下五摄氏度", "ling2 xia4 wu3 she4 shi4 du4" },
        NormalizationCase { "30°C", "三十摄氏度", "san1 shi2 she4 shi4 du4" },
        NormalizationCase { "98℉", "九十八华氏度", "jiu3 shi2 ba1 hua2 shi4 du4" }));

// A hyphen, tilde or em dash between numbers reads 到. A percent sign on both ends is said twice,
// and years in a range are read digit by digit.
INSTANTIATE_TEST_SUITE_P(Ranges, Normalization,
    testing::Values(NormalizationCase { "3-5天", "三到五天", "san1 dao4 wu3 tian1" },
        NormalizationCase { "3~5", "三到五", "san1 dao4 wu3" },
        NormalizationCase { "3—5", "三到五", "san1 dao4 wu3" },
        NormalizationCase { "3%-5%", "百分之三到百分之五", "bai3 fen1 zhi1 san1 dao4 bai3 fen1 zhi1 wu3" },
        NormalizationCase {
            "2020-2025年", "二零二零到二零二五年", "er4 ling2 er4 ling2 dao4 er4 ling2 er4 wu3 nian2" }));

// Four digits before 年 read digit by digit as a year, while "1000年前" reads as a quantity. Dashed
// and slashed dates become 年月日. Times use 点, 分 and 秒, with "05" read 零五. 2点 reads 两点, a colon
// after 比分 reads 比, and 一 after 第 keeps yi1.
INSTANTIATE_TEST_SUITE_P(DatesAndTimes, Normalization,
    testing::Values(NormalizationCase { "2026年", "二零二六年", "er4 ling2 er4 liu4 nian2" },
        NormalizationCase { "2008年", "二零零八年", "er4 ling2 ling2 ba1 nian2" },
        NormalizationCase { "二〇二六年", "二〇二六年", "er4 ling2 er4 liu4 nian2" },
        NormalizationCase { "1000年前", "一千年前", "yi4 qian1 nian2 qian2" },
        NormalizationCase { "2026年12月12日", "二零二六年十二月十二日",
            "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4" },
        NormalizationCase {
            "2026-12-12", "二零二六年十二月十二日", "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4" },
        NormalizationCase {
            "2026/12/12", "二零二六年十二月十二日", "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4" },
        NormalizationCase { "12月12日", "十二月十二日", "shi2 er4 yue4 shi2 er4 ri4" },
        NormalizationCase { "1月1日", "一月一日", "yi1 yue4 yi1 ri4" },
        NormalizationCase { "08:30", "八点三十分", "ba1 dian3 san1 shi2 fen1" },
        NormalizationCase { "08:05", "八点零五分", "ba1 dian3 ling2 wu3 fen1" },
        NormalizationCase { "3:30:15", "三点三十分十五秒", "san1 dian3 san1 shi2 fen1 shi2 wu3 miao3" },
        NormalizationCase { "2点", "两点", "liang3 dian3" }, NormalizationCase { "1点", "一点", "yi1 dian3" },
        NormalizationCase { "比分3:2", "比分三比二", "bi3 fen1 san1 bi3 er4" },
        NormalizationCase { "第3名", "第三名", "di4 san1 ming2" },
        NormalizationCase { "第1名", "第一名", "di4 yi1 ming2" }));

// In mobile, area-code and short service numbers, 1 reads 幺 and each digit is said singly. "119人"
// is a count, so it reads as a cardinal.
INSTANTIATE_TEST_SUITE_P(Telephones, Normalization,
    testing::Values(NormalizationCase { "13812345678", "幺三八幺二三四五六七八",
                        "yao1 san1 ba1 yao1 er4 san1 si4 wu3 liu4 qi1 ba1" },
        NormalizationCase {
            "010-12345678", "零幺零幺二三四五六七八", "ling2 yao1 ling2 yao1 er4 san1 si4 wu3 liu4 qi1 ba1" },
        NormalizationCase { "拨打110", "拨打幺幺零", "bo1 da3 yao1 yao1 ling2" },
        NormalizationCase { "120急救", "幺二零急救", "yao1 er4 ling2 ji2 jiu4" },
        NormalizationCase { "119人", "一百一十九人", "yi4 bai3 yi1 shi2 jiu3 ren2" }));

// A currency sign becomes a word after the number (元, 美元, 欧元), and metric units become Chinese,
// with 2 read as 两 before them. "10GB" keeps GB in Latin, so its pinyin is only "shi2".
INSTANTIATE_TEST_SUITE_P(MoneyAndUnits, Normalization,
    testing::Values(NormalizationCase { "¥100", "一百元", "yi4 bai3 yuan2" },
        NormalizationCase { "￥12.5", "十二点五元", "shi2 er4 dian3 wu3 yuan2" },
        NormalizationCase { "$5亿", "五亿美元", "wu3 yi4 mei3 yuan2" },
        NormalizationCase { "€30", "三十欧元", "san1 shi2 ou1 yuan2" },
        NormalizationCase { "5美元", "五美元", "wu3 mei3 yuan2" },
        NormalizationCase { "5kg", "五千克", "wu3 qian1 ke4" },
        NormalizationCase { "2kg", "两千克", "liang3 qian1 ke4" },
        NormalizationCase { "500g", "五百克", "wu3 bai3 ke4" },
        NormalizationCase { "3km", "三千米", "san1 qian1 mi3" },
        NormalizationCase { "2m", "两米", "liang3 mi3" },
        NormalizationCase { "15cm", "十五厘米", "shi2 wu3 li2 mi3" },
        NormalizationCase { "8mm", "八毫米", "ba1 hao2 mi3" },
        NormalizationCase { "120km/h", "一百二十千米每小时", "yi4 bai3 er4 shi2 qian1 mi3 mei3 xiao3 shi2" },
        NormalizationCase { "50m²", "五十平方米", "wu3 shi2 ping2 fang1 mi3" },
        NormalizationCase { "2L", "两升", "liang3 sheng1" },
        NormalizationCase { "500ml", "五百毫升", "wu3 bai3 hao2 sheng1" },
        NormalizationCase { "30℃", "三十摄氏度", "san1 shi2 she4 shi4 du4" },
        NormalizationCase { "10GB", "十GB", "shi2" }));

// Dotted versions read point by point, and leading zeros are kept as 零. A letter prefix stays
// Latin while its digits are read, and twenty digits, too long to be a number, are read one by
// one.
INSTANTIATE_TEST_SUITE_P(Codes, Normalization,
    testing::Values(NormalizationCase { "版本1.2.3", "版本一点二点三", "ban3 ben3 yi1 dian3 er4 dian3 san1" },
        NormalizationCase { "007", "零零七", "ling2 ling2 qi1" },
        NormalizationCase { "A380", "A三八零", "san1 ba1 ling2" },
        NormalizationCase { "G20", "G二十", "er4 shi2" },
        NormalizationCase { "12345678901234567890", "一二三四五六七八九零一二三四五六七八九零",
            "yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 ling2 yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 ling2" }));

}
