/*
 * Wires the reading pipeline together. Open loads and checks the lexicon, and Read tokenizes a
 * piece and hands the tokens to a RunBuilder over that lexicon. Normalize runs the same tokenizer
 * but keeps only text: tokens the normaliser wrote are encoded as their UTF-8 character, and every
 * other token's source bytes are copied unchanged.
 */
#include "platform/mandarin/MandarinReader.h"

#include "platform/files/ProgramFile.h"
#include "platform/mandarin/Lexicon.h"
#include "platform/mandarin/RunBuilder.h"
#include "platform/mandarin/TextTokenizer.h"

namespace {

// Encodes one code point as one to four UTF-8 bytes, depending on its range. For example, 0x4E00
// (一) becomes E4 B8 80.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}

std::unique_ptr<MandarinReader> MandarinReader::Open(const std::filesystem::path& lexiconFile)
{
    auto lexicon = Lexicon::Open(lexiconFile);
    if (!lexicon)
        return nullptr;
    return std::unique_ptr<MandarinReader>(new MandarinReader(std::move(lexicon)));
}

std::optional<std::filesystem::path> MandarinReader::FindLexicon()
{
    return FindProgramFile(kLexiconFileName, "share/texttospeech");
}

MandarinReader::MandarinReader(std::unique_ptr<Lexicon> lexicon)
    : lexicon_(std::move(lexicon))
{
}

// The destructor is defined here, where Lexicon is a complete type, because the header only
// declares Lexicon ahead of its use in unique_ptr.
MandarinReader::~MandarinReader() = default;

std::vector<ReadingRun> MandarinReader::Read(std::string_view piece) const
{
    const std::vector<Token> tokens = Tokenize(piece);
    return RunBuilder(*lexicon_, piece).Build(tokens);
}

std::string MandarinReader::Normalize(std::string_view piece) const
{
    std::string normalized;
    normalized.reserve(piece.size());
    // A Latin unit token is not marked written, so Normalize copies letters such as GB exactly as
    // they appear in the source.
    for (const Token& token : Tokenize(piece)) {
        if (token.written)
            AppendUtf8(normalized, token.code);
        else
            normalized += piece.substr(token.sourceBegin, token.sourceEnd - token.sourceBegin);
    }
    return normalized;
}
