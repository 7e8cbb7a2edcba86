/*
 * Folds tokens into reading runs in one pass: Han tokens wait in clause_ until a Latin word, a
 * pause, a boundary, the clause limit or the end flushes them through segmentation, tone sandhi
 * and context readings into the open run. Only current_ is ever open; a change of language closes
 * it, and Close keeps a run only if it reads something.
 */
#include "platform/mandarin/RunBuilder.h"

#include "platform/mandarin/ContextReadings.h"
#include "platform/mandarin/LatinSpelling.h"
#include "platform/mandarin/ToneSandhi.h"
#include "platform/mandarin/WordSegmenter.h"

#include <algorithm>

namespace {

bool EndsWithMark(const std::string& text)
{
    // Lets a pause, or the full stop added after an unpunctuated line, be skipped when the run
    // already ends in a mark.
    return !text.empty() && std::string_view(",.?!;:").find(text.back()) != std::string_view::npos;
}

}

std::vector<ReadingRun> RunBuilder::Build(std::span<const Token> tokens)
{
    for (const Token& token : tokens) {
        switch (token.kind) {
        case TokenKind::Han:
            AddHan(token);
            break;
        case TokenKind::Latin:
            AddLatin(token);
            break;
        case TokenKind::Pause:
            AddPause(token);
            break;
        case TokenKind::Boundary:
            AddBoundary(token);
            break;
        }
    }
    // Without these two calls, a trailing clause and the still-open last run would be lost.
    FlushClause();
    Close();
    return std::move(runs_);
}

void RunBuilder::AddHan(const Token& token)
{
    if (current_ && current_->language == RunLanguage::Latin)
        Close();
    clause_.push_back(token);
    if (clause_.size() >= kMaxClauseTokens)
        FlushClause();
}

void RunBuilder::AddLatin(const Token& token)
{
    FlushClause();
    if (current_ && current_->language == RunLanguage::Chinese)
        Close();
    // Consecutive Latin words share one run, separated by blanks; the size check comes after
    // appending, so a run can pass kMaxLatinBytes by one word.
    ReadingRun& run = current_ ? *current_ : Open(RunLanguage::Latin, token);
    if (!run.text.empty())
        run.text += ' ';
    run.text += SpellLatinWord(source_.substr(token.sourceBegin, token.sourceEnd - token.sourceBegin));
    Extend(token);
    if (run.text.size() >= kMaxLatinBytes)
        Close();
}

void RunBuilder::AddPause(const Token& token)
{
    FlushClause();
    // A mark with no run before it, or straight after another mark, is dropped: "？！" keeps only
    // "?".
    if (!current_ || EndsWithMark(current_->text))
        return;
    current_->text += static_cast<char>(token.code);
    Extend(token);
}

void RunBuilder::AddBoundary(const Token& token)
{
    FlushClause();
    // A line that ends without punctuation (a heading) still ends its sentence.
    if (token.lineBreak && current_ && current_->language == RunLanguage::Chinese
        && !EndsWithMark(current_->text))
        current_->text += '.';
}

void RunBuilder::FlushClause()
{
    if (clause_.empty())
        return;
    ClauseReading reading = SegmentClause(lexicon_, clause_);
    ApplyToneSandhi(clause_, reading);
    ApplyContextReadings(clause_, reading);
    // AddHan closed any Latin run before this clause began, so the run found here is Chinese, or a
    // new one starting at the clause's first token.
    ReadingRun& run = current_ ? *current_ : Open(RunLanguage::Chinese, clause_.front());
    for (const std::string_view syllable : reading.syllables) {
        if (syllable.empty())
            continue;
        if (!run.text.empty())
            run.text += ' ';
        run.text += syllable;
        ++currentSyllables_;
    }
    for (const Token& token : clause_)
        Extend(token);
    clause_.clear();
    // Checked once per clause, so a run can exceed kMaxRunSyllables by up to one clause's
    // syllables.
    if (currentSyllables_ >= kMaxRunSyllables)
        Close();
}

ReadingRun& RunBuilder::Open(RunLanguage language, const Token& first)
{
    current_ = ReadingRun { language, {}, first.sourceBegin, first.sourceEnd };
    currentSyllables_ = 0;
    return *current_;
}

void RunBuilder::Close()
{
    // A run of nothing but punctuation (or of characters without a reading) says nothing.
    if (current_ && !std::all_of(current_->text.begin(), current_->text.end(), [](char c) {
            // Empty text passes this test too, so a run opened for a clause whose characters all
            // lack syllables is discarded.
            return std::string_view(" ,.?!;:").find(c) != std::string_view::npos;
        }))
        runs_.push_back(std::move(*current_));
    current_.reset();
}

void RunBuilder::Extend(const Token& token)
{
    current_->sourceBegin = std::min(current_->sourceBegin, token.sourceBegin);
    current_->sourceEnd = std::max(current_->sourceEnd, token.sourceEnd);
}
