#pragma once

#include "platform/mandarin/Lexicon.h"
#include "platform/mandarin/ReadingRun.h"
#include "platform/mandarin/Token.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Turns the tokens of a text into reading runs: Han clauses read through the lexicon and the
// tone rules into pinyin runs, Latin words into Latin runs, punctuation kept in the run it ends.
// Runs are bounded: a clause without punctuation is read in slices of kMaxClauseTokens, and a
// run closes after kMaxRunSyllables syllables or kMaxLatinBytes of text.
class RunBuilder {
public:
    static constexpr std::size_t kMaxClauseTokens = 200;
    static constexpr std::size_t kMaxRunSyllables = 400;
    static constexpr std::size_t kMaxLatinBytes = 2000;

    RunBuilder(const Lexicon& lexicon, std::string_view source)
        : lexicon_(lexicon)
        , source_(source)
    {
    }

    std::vector<ReadingRun> Build(std::span<const Token> tokens);

private:
    void AddHan(const Token& token);
    void AddLatin(const Token& token);
    void AddPause(const Token& token);
    void AddBoundary(const Token& token);
    void FlushClause();
    ReadingRun& Open(RunLanguage language, const Token& first);
    void Close();
    void Extend(const Token& token);

    const Lexicon& lexicon_;
    std::string_view source_;
    std::vector<ReadingRun> runs_;
    std::optional<ReadingRun> current_;
    std::size_t currentSyllables_ = 0;
    std::vector<Token> clause_;
};
