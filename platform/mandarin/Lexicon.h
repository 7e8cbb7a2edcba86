#pragma once

#include "platform/mandarin/MappedFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// The word readings, memory-mapped from the file that platform/mandarin/data/make-lexicon.py
// writes (its layout is described there): a trie over the words' code points whose nodes may carry
// a reading and a cost. The whole file is checked when it is opened, so that no lookup can leave
// it, whatever the file holds.
class Lexicon {
public:
    using Node = std::uint32_t;
    static constexpr Node kRoot = 0;

    struct Entry {
        std::span<const std::uint16_t> syllables; // syllable numbers, see Syllable()
        std::uint16_t cost = 0; // thousandths of -ln(frequency)
    };

    // Null when the file is missing, truncated or inconsistent.
    static std::unique_ptr<Lexicon> Open(const std::filesystem::path& path);

    std::optional<Node> Child(Node node, char32_t code) const;
    std::optional<Entry> EntryOf(Node node) const;
    std::string_view Syllable(std::uint16_t number) const;

private:
    struct TrieNode {
        std::uint32_t code;
        std::uint32_t firstChild;
        std::uint32_t childCount;
        std::uint32_t entry;
    };
    struct EntryRecord {
        std::uint32_t poolOffset;
        std::uint16_t syllableCount;
        std::uint16_t cost;
    };

    explicit Lexicon(std::unique_ptr<MappedFile> file);
    bool Map();
    bool Check() const;

    std::unique_ptr<MappedFile> file_;
    std::span<const TrieNode> nodes_;
    std::span<const EntryRecord> entries_;
    std::span<const std::uint16_t> pool_;
    std::span<const std::uint32_t> syllableOffsets_;
    std::string_view syllableText_;
};
