// Writes a benchmark text: a Chinese paragraph repeated, cut to an exact number of characters
// (code points, the unit the figures are quoted in). Usage: bench_text <characters> <file>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace {
// Ordinary prose with the punctuation a chapter has; the line break ends the paragraph.
constexpr std::string_view kParagraph
    = "春天来了，山上的花都开了。小河里的冰也化了，河水哗哗地流着。孩子们在田野里放风筝，"
      "笑声传得很远很远。老人坐在门口晒太阳，一边喝茶一边讲着过去的故事：那一年的雪下得特别大，"
      "村里的路都被封住了，大家一起扫雪，一直忙到天黑。\n";

std::size_t CharacterLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
}

int main(int argc, char** argv)
{
    long long count = -1;
    if (argc == 3) {
        const std::string_view number(argv[1]);
        std::from_chars(number.data(), number.data() + number.size(), count);
    }
    if (count < 0) {
        std::fprintf(stderr, "usage: bench_text <characters> <file>\n");
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    std::size_t at = 0;
    for (long long written = 0; written < count; ++written) {
        const std::size_t length = CharacterLength(static_cast<unsigned char>(kParagraph[at]));
        out.write(kParagraph.data() + at, static_cast<std::streamsize>(length));
        at = (at + length) % kParagraph.size();
    }
    out.close();
    return out ? 0 : 1;
}
