#pragma once

#include "platform/mandarin/ReadingRun.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Lexicon;

// Reads Mandarin text the way a newsreader does, for a voice that reads pinyin exactly: numbers,
// dates, units and signs written out, words read through the lexicon (银行行长 yin2 hang2 hang2
// zhang3), the tone changes of 一 and 不, and Latin words left to an English voice.
class MandarinReader {
public:
    // Null when the lexicon file is missing or damaged (the caller falls back to the library's own reading).
    static std::unique_ptr<MandarinReader> Open(const std::filesystem::path& lexiconFile);
    // The lexicon installed with the program: beside the executable (build tree) or in
    // <executable dir>/../share/texttospeech/ (installed); std::nullopt when neither exists.
    static std::optional<std::filesystem::path> FindLexicon();

    ~MandarinReader();
    MandarinReader(const MandarinReader&) = delete;
    MandarinReader& operator=(const MandarinReader&) = delete;

    // Reads one piece of text (UTF-8, maybe invalid) into runs in source order. Never throws on any
    // input; linear in the piece's length; runs are bounded (see RunBuilder).
    std::vector<ReadingRun> Read(std::string_view piece) const;
    // The text normalisation alone, as Chinese characters (2026年 → 二零二六年, 5.2% → 百分之五点二,
    // -5℃ → 零下五摄氏度), for voices that read Han themselves.
    std::string Normalize(std::string_view piece) const;

    static constexpr std::string_view kLexiconFileName = "mandarin-lexicon.bin";

private:
    explicit MandarinReader(std::unique_ptr<Lexicon> lexicon);

    std::unique_ptr<Lexicon> lexicon_;
};
