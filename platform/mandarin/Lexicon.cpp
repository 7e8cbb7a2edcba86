/*
 * Maps the lexicon file and slices it, in file order, into header, trie nodes, entries, the
 * syllable pool, padding, syllable offsets and syllable text, then checks every index against
 * those slices. Lookups walk the trie from kRoot with Child, which binary-searches a node's sorted
 * children. EntryOf reads a node's reading, and Syllable turns syllable numbers into pinyin. None
 * of these lookups tests bounds again; they rely on Check having passed at Open.
 */
#include "platform/mandarin/Lexicon.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<char, 8> kMagic { 'T', 'T', 'S', 'M', 'L', 'E', 'X', '1' };
// An entry index with all bits set marks a node that has no reading.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

struct Header {
    std::array<char, 8> magic;
    std::uint32_t nodeCount;
    std::uint32_t entryCount;
    std::uint32_t poolSize;
    std::uint32_t syllableCount;
    std::uint32_t syllableTextSize;
};

// Takes `count` items of T from the front of `bytes`, or fails when the bytes are too few.
template <typename T>
bool Take(std::span<const std::byte>& bytes, std::size_t count, std::span<const T>& items)
{
    // Comparing count with size / sizeof(T) avoids the overflow that count * sizeof(T) could
    // produce for a huge count read from the file.
    if (count > bytes.size() / sizeof(T))
        return false;
    items = { reinterpret_cast<const T*>(bytes.data()), count };
    bytes = bytes.subspan(count * sizeof(T));
    return true;
}

}

std::unique_ptr<Lexicon> Lexicon::Open(const std::filesystem::path& path)
{
    auto file = MappedFile::Open(path);
    if (!file)
        return nullptr;
    // The Lexicon takes ownership of the mapping before Map runs, so the spans Map sets point into
    // memory that lives as long as the object.
    std::unique_ptr<Lexicon> lexicon(new Lexicon(std::move(file)));
    if (!lexicon->Map() || !lexicon->Check())
        return nullptr;
    return lexicon;
}

Lexicon::Lexicon(std::unique_ptr<MappedFile> file)
    : file_(std::move(file))
{
}

bool Lexicon::Map()
{
    std::span<const std::byte> bytes = file_->Bytes();
    Header header {};
    if (bytes.size() < sizeof header)
        return false;
    // The header is copied out rather than read in place, so its fields do not depend on how the
    // mapped bytes are aligned.
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes = bytes.subspan(sizeof header);
    if (header.magic != kMagic || header.nodeCount == 0)
        return false;
    std::span<const std::uint16_t> padding;
    std::span<const char> text;
    // Each Take consumes its part in order. An odd pool of 16-bit numbers gets one padding number,
    // so the bytes up to the 32-bit offsets stay a multiple of four. syllableCount + 1 offsets
    // bound each syllable's text, and any bytes left over reject the file.
    if (!Take(bytes, header.nodeCount, nodes_) || !Take(bytes, header.entryCount, entries_)
        || !Take(bytes, header.poolSize, pool_) || !Take(bytes, header.poolSize % 2, padding)
        || !Take(bytes, std::size_t { header.syllableCount } + 1, syllableOffsets_)
        || !Take(bytes, header.syllableTextSize, text) || !bytes.empty())
        return false;
    syllableText_ = { text.data(), text.size() };
    return true;
}

bool Lexicon::Check() const
{
    // Children lie after their parent, so no walk can loop; each range lies inside its array.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const TrieNode& node = nodes_[i];
        // firstChild must be greater than the node's own index, and the child range must end
        // inside nodes_. The subtraction runs only once firstChild <= size is known, so it cannot
        // wrap.
        if (node.childCount > 0
            && (node.firstChild <= i || node.firstChild > nodes_.size()
                || node.childCount > nodes_.size() - node.firstChild))
            return false;
        // Children must be strictly increasing by code. Child's lower_bound needs this order, and
        // it also rules out duplicate codes.
        for (std::uint32_t c = 1; c < node.childCount; ++c) {
            if (nodes_[node.firstChild + c - 1].code >= nodes_[node.firstChild + c].code)
                return false;
        }
        // A node either has no reading or names an entry inside entries_.
        if (node.entry != kNoEntry && node.entry >= entries_.size())
            return false;
    }
    for (const EntryRecord& entry : entries_) {
        // Each entry has at least one syllable, and its slice lies inside pool_; this is tested
        // without forming a sum that could overflow.
        if (entry.syllableCount == 0 || entry.poolOffset > pool_.size()
            || entry.syllableCount > pool_.size() - entry.poolOffset)
            return false;
    }
    // Map always took syllableCount + 1 offsets, so this subtraction cannot start from an empty
    // span.
    const std::size_t syllableCount = syllableOffsets_.size() - 1;
    if (std::any_of(pool_.begin(), pool_.end(), [&](std::uint16_t s) { return s >= syllableCount; }))
        return false;
    // Offsets that start at 0, end at the text size and never decrease keep every Syllable
    // substring inside syllableText_.
    if (syllableOffsets_.front() != 0 || syllableOffsets_.back() != syllableText_.size()
        || !std::is_sorted(syllableOffsets_.begin(), syllableOffsets_.end()))
        return false;
    for (std::size_t s = 0; s < syllableCount; ++s) {
        // hua1r1 passes this test. A syllable without a final tone digit, or one with capitals or
        // other signs, rejects the whole file.
        const std::string_view text = Syllable(static_cast<std::uint16_t>(s));
        // Letters, then a tone digit; erhua adds "r" and a second digit.
        if (text.size() < 2 || text.back() < '1' || text.back() > '5'
            || !std::all_of(text.begin(), text.end(),
                [](char c) { return (c >= 'a' && c <= 'z') || (c >= '1' && c <= '5'); }))
            return false;
    }
    return true;
}

std::optional<Lexicon::Node> Lexicon::Child(Node node, char32_t code) const
{
    // A node without children gives an empty range, so lower_bound returns last and the result is
    // nullopt.
    const TrieNode& parent = nodes_[node];
    const auto first = nodes_.begin() + parent.firstChild;
    const auto last = first + parent.childCount;
    const auto found
        = std::lower_bound(first, last, code, [](const TrieNode& n, char32_t c) { return n.code < c; });
    if (found == last || found->code != code)
        return std::nullopt;
    return static_cast<Node>(found - nodes_.begin());
}

std::optional<Lexicon::Entry> Lexicon::EntryOf(Node node) const
{
    const std::uint32_t index = nodes_[node].entry;
    if (index == kNoEntry)
        return std::nullopt;
    const EntryRecord& record = entries_[index];
    // The syllables are a view into the mapped pool, valid as long as the Lexicon lives.
    return Entry { pool_.subspan(record.poolOffset, record.syllableCount), record.cost };
}

std::string_view Lexicon::Syllable(std::uint16_t number) const
{
    return syllableText_.substr(
        syllableOffsets_[number], syllableOffsets_[number + 1] - syllableOffsets_[number]);
}
