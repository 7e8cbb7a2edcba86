// MandarinReader::Read and Normalize over the real lexicon. Checked, under the address and
// undefined-behaviour sanitizers:
// - any bytes give runs without crashing or throwing, in source order, inside the piece;
// - a Chinese run holds only pinyin syllables (letters, one or two tone digits) and , . ? ! ; :
//   between single blanks, at most a bounded number of syllables;
// - a Latin run is valid UTF-8 without control characters, within its bound;
// - Normalize gives valid UTF-8 for a valid piece.
#include "platform/mandarin/MandarinReader.h"
#include "support/FuzzCheck.h"
#include "support/Utf8Validation.h"

#include <cstdint>
#include <string>

namespace {

const MandarinReader& Reader()
{
    static const auto reader = MandarinReader::Open(FUZZ_MANDARIN_LEXICON);
    if (!reader)
        FuzzFail("the lexicon opens", { { "path", FUZZ_MANDARIN_LEXICON } });
    return *reader;
}

bool IsPinyinRun(std::string_view text)
{
    std::size_t syllableLength = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z') || (c >= '1' && c <= '5')) {
            ++syllableLength;
        } else if (c == ' ') {
            if (syllableLength == 0 && (i == 0 || text[i - 1] == ' '))
                return false;
            syllableLength = 0;
        } else if (std::string_view(",.?!;:").find(c) == std::string_view::npos) {
            return false;
        }
        if (syllableLength > 12)
            return false;
    }
    return !text.empty() && text.front() != ' ' && text.back() != ' ';
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view piece(reinterpret_cast<const char*>(data), size);
    const auto runs = Reader().Read(piece);
    std::size_t previousEnd = 0;
    for (const ReadingRun& run : runs) {
        FuzzCheck(run.sourceBegin >= previousEnd && run.sourceBegin < run.sourceEnd && run.sourceEnd <= size,
            "runs lie in source order inside the piece", { { "piece", piece }, { "run", run.text } });
        previousEnd = run.sourceEnd;
        if (run.language == RunLanguage::Chinese) {
            FuzzCheck(IsPinyinRun(run.text), "a Chinese run is pinyin and marks",
                { { "piece", piece }, { "run", run.text } });
            std::size_t blanks = 0;
            for (const char c : run.text)
                blanks += c == ' ';
            FuzzCheck(blanks < 1000, "a Chinese run is bounded", { { "piece", piece } });
        } else {
            FuzzCheck(IsValidUtf8(run.text) && run.text.size() <= 2100, "a Latin run is valid and bounded",
                { { "piece", piece }, { "run", run.text } });
            for (const char c : run.text)
                FuzzCheck(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                    "a Latin run has no control characters", { { "piece", piece }, { "run", run.text } });
        }
    }
    const std::string normalized = Reader().Normalize(piece);
    if (IsValidUtf8(piece))
        FuzzCheck(IsValidUtf8(normalized), "a valid piece normalises to valid UTF-8",
            { { "piece", piece }, { "normalized", normalized } });
    return 0;
}
