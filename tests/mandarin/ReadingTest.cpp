// Word readings: polyphones through the lexicon, 一 and 不 across words, particles in context,
// names, erhua, and each of our corrections to the data.
#include "ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the input and the whole pinyin of its Chinese runs.
struct ReadingCase {
    const char* text;
    const char* pinyin;
};

// Lets gtest name a failing row by its input text.
void PrintTo(const ReadingCase& c, std::ostream* out)
{
    *out << c.text;
}

class Reading : public testing::TestWithParam<ReadingCase> { };

// A punctuation mark stays attached to the last syllable before it, as in "zhang3 da4.".
TEST_P(Reading, ReadsAsANewsreader)
{
    EXPECT_EQ(ChineseReading(GetParam().text), GetParam().pinyin);
}

// Each polyphone is resolved by the word it sits in: 行 reads hang2 in both 银行 and 行长, and 长 reads
// zhang3 in 长辈 and in 长大 within a sentence.
INSTANTIATE_TEST_SUITE_P(Polyphones, Reading,
    testing::Values(ReadingCase { "银行行长", "yin2 hang2 hang2 zhang3" },
        ReadingCase { "重复", "chong2 fu4" }, ReadingCase { "乐器", "yue4 qi4" },
        ReadingCase { "地道", "di4 dao4" }, ReadingCase { "长辈", "zhang3 bei4" },
        ReadingCase { "宝藏", "bao3 zang4" }, ReadingCase { "干部", "gan4 bu4" },
        ReadingCase { "率先", "shuai4 xian1" }, ReadingCase { "给予", "ji3 yu3" },
        ReadingCase { "了结", "liao3 jie2" }, ReadingCase { "目的", "mu4 di4" },
        ReadingCase { "的确", "di2 que4" },
        ReadingCase { "他从小在农村长大。", "ta1 cong2 xiao3 zai4 nong2 cun1 zhang3 da4." }));

// Before a fourth tone, 一 and 不 take tone 2 (一个 yi2, 不是 bu2). Before other tones, 一 takes tone 4
// and 不 stays bu4. Alone, at the end of a word, as an ordinal, or in 一一, they keep their own
// tones. The change crosses word boundaries ("他不去", "吃一半"), but not after the word 统一 in "统一部署".
INSTANTIATE_TEST_SUITE_P(YiAndBu, Reading,
    testing::Values(ReadingCase { "一个", "yi2 ge4" }, ReadingCase { "不是", "bu2 shi4" },
        ReadingCase { "不对", "bu2 dui4" }, ReadingCase { "不好", "bu4 hao3" }, ReadingCase { "不", "bu4" },
        ReadingCase { "一天", "yi4 tian1" }, ReadingCase { "一年", "yi4 nian2" },
        ReadingCase { "一起", "yi4 qi3" }, ReadingCase { "一样", "yi2 yang4" },
        ReadingCase { "统一", "tong3 yi1" }, ReadingCase { "第一", "di4 yi1" },
        ReadingCase { "十一", "shi2 yi1" }, ReadingCase { "一一", "yi1 yi1" },
        ReadingCase { "他不去。", "ta1 bu2 qu4." }, ReadingCase { "他不来。", "ta1 bu4 lai2." },
        ReadingCase { "买一本书", "mai3 yi4 ben3 shu1" }, ReadingCase { "吃一半", "chi1 yi2 ban4" },
        ReadingCase { "统一部署", "tong3 yi1 bu4 shu3" }));

// 地, 得, 着, 的 and 了 as particles read with neutral tone 5, while 地 as the noun "ground" keeps di4.
INSTANTIATE_TEST_SUITE_P(Particles, Reading,
    testing::Values(ReadingCase { "他慢慢地走了过来。", "ta1 man4 man4 de5 zou3 le5 guo4 lai2." },
        ReadingCase { "认真地学习", "ren4 zhen1 de5 xue2 xi2" },
        ReadingCase { "这块地很大。", "zhe4 kuai4 di4 hen3 da4." }, ReadingCase { "好了", "hao3 le5" },
        ReadingCase { "跑得很快", "pao3 de5 hen3 kuai4" }, ReadingCase { "他看着我", "ta1 kan4 zhe5 wo3" },
        ReadingCase { "我的书", "wo3 de5 shu1" }));

// Place names and family names take their special readings, while ordinary words with the same
// characters (检查, 单位) keep the common ones.
INSTANTIATE_TEST_SUITE_P(Names, Reading,
    testing::Values(ReadingCase { "亳州", "bo2 zhou1" }, ReadingCase { "盱眙", "xu1 yi2" },
        ReadingCase { "乐亭", "lao4 ting2" }, ReadingCase { "查先生", "zha1 xian1 sheng5" },
        ReadingCase { "盖先生", "ge3 xian1 sheng5" }, ReadingCase { "缪女士", "miao4 nv3 shi4" },
        ReadingCase { "姓单", "xing4 shan4" }, ReadingCase { "解老师", "xie4 lao3 shi1" },
        ReadingCase { "曾教授", "zeng1 jiao4 shou4" }, ReadingCase { "区先生", "ou1 xian1 sheng5" },
        ReadingCase { "检查", "jian3 cha2" }, ReadingCase { "单位", "dan1 wei4" }));

// 儿 after a syllable merges into it as erhua, spelled as syllable, tone, r and a second tone
// ("hua1r1"). In 女儿, 儿 stays its own syllable er2.
INSTANTIATE_TEST_SUITE_P(Erhua, Reading,
    testing::Values(ReadingCase { "花儿", "hua1r1" }, ReadingCase { "一会儿", "yi2 hui4r4" },
        ReadingCase { "哪儿", "na3r5" }, ReadingCase { "女儿", "nv3 er2" }));

// One row per line of platform/mandarin/data/corrections.txt.
INSTANTIATE_TEST_SUITE_P(Corrections, Reading,
    testing::Values(ReadingCase { "不", "bu4" }, ReadingCase { "洪洞", "hong2 tong2" },
        ReadingCase { "还书", "huan2 shu1" }));

}
